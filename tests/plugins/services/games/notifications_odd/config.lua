application = {
	content = { width = 320, height = 480 },
	notification = { iphone = { types = { "badge", "sound", "alert", "bogus" } } },
}
