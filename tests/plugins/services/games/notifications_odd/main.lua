-- Odd values for a notification: text that is not UTF-8, numbers no integer holds, and a
-- schedule file that cannot be written for a moment (a folder in the way of its new copy).
local notifications = require("plugin.notifications.v2")
local lfs = require("lfs")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local bad = notifications.scheduleNotification(0, { alert = "bad \255 byte", sound = "s\200und" })
check(type(bad) == "userdata", "text that is not UTF-8 is still scheduled")
check(type(notifications.scheduleNotification(0, { alert = { title = "T\254", body = "Body" } })) == "userdata",
	"a later notification is kept too")
check(type(notifications.scheduleNotification({ year = 1e300, day = 0 / 0, min = -1e300 }, { alert = "Far", badge = 1e300 })) == "userdata",
	"huge and NaN numbers are clamped")
check(type(notifications.scheduleNotification(3600, { alert = "NaN badge", badge = 0 / 0 })) == "userdata", "a NaN badge")

-- The schedule's new copy cannot be made: nothing is kept and no handle comes back.
local folder = system.pathForFile("Notifications", system.ApplicationSupportDirectory)
local blocker = folder .. "/schedule.json.new"
check(lfs.mkdir(blocker) and io.open(blocker .. "/keep", "w"):close(), "a folder in the way")
check(select("#", notifications.scheduleNotification(3600, { alert = "Lost" })) == 0, "a failed save gives no handle")
os.remove(blocker .. "/keep")
lfs.rmdir(blocker)
check(type(notifications.scheduleNotification(3600, { alert = "Kept" })) == "userdata", "the schedule works again")

local received = {}
Runtime:addEventListener("notification", function(event)
	received[#received + 1] = event
	if #received == 2 then
		local first, second = received[1], received[2]
		if first.alert ~= "bad \239\191\189 byte" then
			first, second = second, first
		end
		check(first.alert == "bad \239\191\189 byte" and first.sound == "s\239\191\189und", "bad bytes become U+FFFD")
		check(second.title == "T\239\191\189" and second.alert == "Body", "the title too")
		print("odd notification checks passed")
	end
end)
