-- A later run: the notification the user opened the game with is in the launch arguments;
-- cancelNotification() empties the schedule kept from the earlier run and clears the badge.
local launchArgs = ...
local notifications = require("plugin.notifications.v2")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local opened = launchArgs and launchArgs.notification
check(opened and opened.name == "notification" and opened.type == "local", "the launch notification")
check(opened.alert == "Missed" and opened.applicationState == "inactive", "what it showed: " .. tostring(opened.alert))
notifications.cancelNotification()
print("notification checks passed")
