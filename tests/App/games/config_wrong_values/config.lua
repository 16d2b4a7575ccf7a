-- Four mistakes a maker makes: each is warned about once, and the defaults are used.
application = {
	content = { width = "wide", height = -5, scale = "nonsense", fps = 7 },
}
