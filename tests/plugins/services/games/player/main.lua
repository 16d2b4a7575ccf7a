-- The player opens the service plug-ins linked into it; a share sheet in a headless run is
-- cancelled on the next frame's turn, and the listener hears it.
local odr = require("plugin.onDemandResources")
local notifications = require("plugin.notifications")
local permission = require("plugin.permission")
local review = require("plugin.reviewPopUp")
assert(odr.path("main.lua"), "the game's own files are found")
assert(notifications == require("plugin.notifications.v2"), "one notifications module")
assert(permission.hasPermission("photo") == "not determined", "the permission stand-in")
review.show()
native.showPopup("activity", {
	items = { { type = "string", value = "Shared from the player" } },
	listener = function(event)
		print(string.format("service game: popup %s, activity %s", event.action, tostring(event.activity)))
	end,
})
