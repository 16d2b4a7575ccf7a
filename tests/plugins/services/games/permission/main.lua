-- The photo permission: the first requestPermission fixes the listener (even for "camera",
-- which answers nothing); the test sets the user's answer in VYR_TEST_ANSWER ("allow",
-- "deny" or "other") and the events it expects follow from it.
local permission = require("plugin.permission")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local answer = os.getenv("VYR_TEST_ANSWER")
local events = {}
local expected
local function finish()
	if answer == "allow" then
		-- Two groups and the end of the enumeration.
		check(#events == 3, "three answers, not " .. #events)
		for i = 1, #events do
			check(events[i] == "authorized", "answer " .. i .. " is authorized, not " .. tostring(events[i]))
		end
		check(permission.hasPermission("photo") == "authorized", "photo is authorized afterwards")
		-- Asked again, the answer comes at once, still to the first listener.
		expected = 4
		permission.requestPermission("photo", function() check(false, "a later listener is never called") end)
		check(#events == 4 and events[4] == "authorized", "a request once authorized answers at once")
	elseif answer == "deny" then
		check(#events == 1 and events[1] == "denied", "a refusal answers denied")
		check(permission.hasPermission("photo") == "denied", "photo is denied afterwards")
	else
		check(#events == 1 and events[1] == "other", "another failure answers other")
		check(permission.hasPermission("photo") == "not determined", "the question is still open")
	end
	print("permission checks passed")
end

expected = answer == "allow" and 3 or 1
local function first(event)
	check(event.name == "permission", "the event's name")
	events[#events + 1] = event.status
	if #events == expected and expected < 4 then
		-- After the listener returns, so that a late extra answer would still be seen.
		timer.performWithDelay(1, finish)
	elseif #events > expected then
		check(false, "no more answers than expected: " .. #events)
	end
end

check(permission.hasPermission("photo") == "not determined", "nothing asked yet")
check(permission.hasPermission("camera") == nil, "other types have no word")
check(permission.hasPermission(5) == nil, "a number is a type of its own")
permission.requestPermission("camera", first)
check(#events == 0, "camera answers nothing")
permission.requestPermission("photo", function() check(false, "the second listener is never called") end)
check(#events == 0, "the question is asked on the main queue")
