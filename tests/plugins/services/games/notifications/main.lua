-- Local notifications scheduled and delivered while the game runs, remote ones and the push
-- registration from the test's driver. VYR_TEST_TOKEN is the token the driver answers with
-- ("error" when it answers with a registration error).
local notifications = require("plugin.notifications.v2")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

check(require("plugin.notifications") == notifications, "the older name opens the same module")
for _, name in ipairs({ "registerForPushNotifications", "scheduleNotification", "cancelNotification", "getDeviceToken",
	"subscribe", "unsubscribe", "areNotificationsEnabled" }) do
	check(type(notifications[name]) == "function", name)
end
check(notifications.getDeviceToken() == "unknown", "no token before registration")
check(select("#", notifications.getDeviceToken(1)) == 0, "an argument gives nothing")
check(notifications.areNotificationsEnabled() == false, "not authorised before anyone asked")

local ok, message = pcall(notifications.scheduleNotification, "soon")
check(not ok and string.find(message, "bad argument #1 to", 1, true) and string.find(message, "(number or table expected, got string)", 1, true),
	"a string time: " .. tostring(message))
check(select("#", notifications.scheduleNotification()) == 0, "no arguments schedule nothing")
notifications.subscribe("news")
notifications.unsubscribe(5)
notifications.subscribe()

local inAMinute = notifications.scheduleNotification(60)
check(type(inAMinute) == "userdata", "a handle")
notifications.scheduleNotification({ year = 2030, month = 13, day = 1, hour = 8 }, { alert = "In 2030" })
notifications.scheduleNotification(0, {
	alert = { title = "Title", body = "Body", action = "Open", launchImage = "launch.png" },
	badge = 2.7, sound = "ding.wav", custom = { level = 3, name = "x", nested = { 1, 2 } },
})
notifications.scheduleNotification(0, { alert = "Plain" })

check(not pcall(notifications.cancelNotification, nil), "nil is no handle")
check(not pcall(notifications.cancelNotification, io.stdout), "a foreign userdata is no handle")
notifications.cancelNotification(5)

local token = os.getenv("VYR_TEST_TOKEN")
notifications.registerForPushNotifications({ bogus = true })
notifications.registerForPushNotifications({ useFCM = true })
notifications.registerForPushNotifications()
check(application == nil, "the configuration read for the types is unloaded again")

local locals, remotes, registrations = {}, {}, {}
local function finish()
	check(#registrations == 2, "two registrations answered, not " .. #registrations)
	for _, event in ipairs(registrations) do
		check(event.applicationState == "active", "registrations come while active")
		if token == "error" then
			check(event.error == "no connection to the push service" and event.token == nil, "the registration error")
		else
			check(event.token == token and event.error == nil, "the token as hex: " .. tostring(event.token))
		end
	end
	check(notifications.getDeviceToken() == (token == "error" and "unknown" or token), "the stored token")
	check(notifications.areNotificationsEnabled() == true, "authorised once asked")

	check(#locals == 2, "two local notifications delivered, not " .. #locals)
	local full, plain = locals[1], locals[2]
	if full.alert == "Plain" then
		full, plain = plain, full
	end
	check(full.type == "local" and full.applicationState == "active", "a local event while active")
	check(full.title == "Title" and full.alert == "Body" and full.action == "Open" and full.launchImage == "launch.png", "the alert table")
	check(full.badge == 2 and full.sound == "ding.wav", "badge truncated, sound")
	check(type(full.custom) == "table" and full.custom.level == 3 and full.custom.name == "x" and full.custom.nested[2] == 2,
		"the custom table")
	check(plain.custom == nil and plain.badge == 0 and plain.title == nil, "no custom without custom data")

	check(#remotes == 2, "two remote notifications, not " .. #remotes)
	local aps, service = remotes[1], remotes[2]
	check(aps.type == "remote" and aps.alert == "From aps" and aps.action == "View" and aps.badge == 4 and aps.sound == "chime",
		"the platform's payload")
	check(aps.custom and aps.custom.gift == "gem", "the platform payload's custom entry")
	check(type(aps.iosPayload) == "string" and string.find(aps.iosPayload, "\"aps\"", 1, true), "the payload as JSON text")
	check(service.title == "Hello" and service.alert == "From the service", "the service's payload")
	check(service.custom and service.custom.level == "7" and service.custom.from == nil and service.custom["gcm.message_id"] == nil,
		"only the data keys are custom")
	notifications.cancelNotification(inAMinute)
	print("notification checks passed")
end

local waiting = true
Runtime:addEventListener("notification", function(event)
	check(event.name == "notification", "the event's name")
	local list = event.type == "local" and locals or (event.type == "remote" and remotes or registrations)
	list[#list + 1] = event
	if waiting and #locals >= 2 and #remotes >= 2 and #registrations >= 1 then
		waiting = false
		-- One frame more, so that an extra event would be seen.
		timer.performWithDelay(1, finish)
	end
end)
