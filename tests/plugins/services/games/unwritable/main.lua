-- The data root is a file (the test put it there): the notification schedule, the copies of
-- resource packs and the photo folder cannot be made. Each call answers with an error (or, for
-- the share sheet, with an activity that did not complete); none ends the game.
local notifications = require("plugin.notifications.v2")
local odr = require("plugin.onDemandResources")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

check(select("#", notifications.scheduleNotification(60, { alert = "Lost" })) == 0, "no handle for a notification that cannot be kept")

local function shareImage()
	native.showPopup("activity", {
		items = { { type = "image", value = { filename = "pixel.png", baseDir = system.ResourceDirectory } } },
		listener = function(event)
			check(event.activity == "UIActivityTypeSaveToCameraRoll" and event.action == "cancelled", "the image is not saved: " .. tostring(event.action))
			print("unwritable service checks passed")
		end,
	})
end

odr.request("pack", function(event)
	check(event.type == "complete" and event.isError == true and event.tag == "pack", "the copy fails")
	check(type(event.errorCode) == "number" and type(event.error) == "string", "with the reason: " .. tostring(event.error))
	print("unwritable: " .. event.error)
	shareImage()
end)
