-- A notification that falls due while the game runs is shown on the desktop; the test clicks
-- the one titled "Open" there. That one comes again, as the notification that opened the game
-- (its state "inactive"); the other, never clicked, comes once.
local notifications = require("plugin.notifications.v2")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local seen = {}
Runtime:addEventListener("notification", function(event)
	if event.type ~= "local" then
		return
	end
	local key = tostring(event.title) .. " " .. event.applicationState
	seen[key] = (seen[key] or 0) + 1
	print("notification: " .. key)
	if event.applicationState == "inactive" then
		check(event.title == "Open" and event.alert == "Click me", "the clicked one: " .. tostring(event.alert))
		check(type(event.custom) == "table" and event.custom.level == 3, "with its custom data")
		check(seen["Open active"] == 1 and seen["Other active"] == 1, "both were shown first")
		check(seen[key] == 1, "it opens the game once")
		-- A later frame: the other one is not opened by the click.
		timer.performWithDelay(200, function()
			check(seen["Other inactive"] == nil, "the other one was not clicked")
			print("clicked checks passed")
		end)
	end
end)

notifications.scheduleNotification(0, { alert = { title = "Other", body = "Leave me" } })
notifications.scheduleNotification(0, { alert = { title = "Open", body = "Click me" }, custom = { level = 3 } })
