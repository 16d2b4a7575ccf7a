-- A centre that does not answer: areNotificationsEnabled gives up after its bound, false.
local notifications = require("plugin.notifications.v2")
if notifications.areNotificationsEnabled() ~= false then
	error("check failed: no answer is not enabled")
end
print("notification checks passed")
