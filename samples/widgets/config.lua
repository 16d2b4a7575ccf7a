-- The widgets sample's configuration: a phone-sized content area, letterboxed.
application = {
	content = {
		width = 320,
		height = 480,
		scale = "letterbox",
		fps = 60,
	},
}
