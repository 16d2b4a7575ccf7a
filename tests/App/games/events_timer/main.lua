-- The timer library on the counted run's frame clock (one frame is 1000/30 ms); the run
-- fails at the first failed check.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local start = system.getTimer()
local log = {}
local function note(tag)
	return function(event)
		log[#log + 1] = tag .. event.count
	end
end

-- Equal due times: the later timer fires first.
timer.performWithDelay(100, note("a"))
timer.performWithDelay(100, note("b"))

-- Three firings, each period after the last due time.
local times = {}
local triple = timer.performWithDelay(100, function(event)
	times[#times + 1] = event.time - start
	check(event.source ~= nil and event.name == "timer", "timer event fields")
end, 3)

-- A table listener with its timer method, and a tag as third argument.
local tableListener = { fired = 0 }
function tableListener:timer(event)
	self.fired = self.fired + 1
end
timer.performWithDelay(50, tableListener, "tagged")

-- Forever until cancelled; cancel answers the time left and the firings left.
local forever = 0
local foreverTimer = timer.performWithDelay(100, function() forever = forever + 1 end, 0)

-- Paused and resumed: fires later by the pause.
local pausedFired
local paused = timer.performWithDelay(100, function(event) pausedFired = event.time - start end)

-- Not even created without a listener.
check(timer.performWithDelay(10, nil) == nil and timer.performWithDelay(10, {}) == nil, "no listener, no timer")

-- A 10 ms repeat fires once per frame unless iterations within the frame are allowed.
local slow, fast = 0, 0
local slowTimer = timer.performWithDelay(10, function() slow = slow + 1 end, 0)
timer.allowIterationsWithinFrame = true
local fastTimer = timer.performWithDelay(10, function() fast = fast + 1 end, 0)
-- A zero period would come due again at once: it still fires once per frame.
local zero = 0
local zeroTimer = timer.performWithDelay(0, function() zero = zero + 1 end, 0)
timer.allowIterationsWithinFrame = false

for _, case in ipairs({
	{ timer.cancel, "timer.cancel(): invalid timerId or tag (table or string expected, got number)" },
	{ timer.pause, "timer.pause(): invalid timerId or tag (table or string expected, got nil)" },
	{ timer.resume, "timer.resume(): invalid timerId or tag (table or string expected, got boolean)" },
}) do
	local ok, message = pcall(case[1], case[1] == timer.cancel and 1 or (case[1] == timer.resume and true or nil))
	check(not ok and string.find(message, case[2], 1, true), "argument error: " .. tostring(message))
end

local frame = 0
Runtime:addEventListener("enterFrame", function(event)
	frame = frame + 1
	local elapsed = event.time - start
	if frame == 1 then
		check(timer.pause(paused) > 0, "pause answers the time left")
		check(timer.pause(paused) == 0, "pausing twice answers 0")
	elseif frame == 4 then
		check(timer.resume(paused) > 0, "resume answers the time left")
		check(timer.resume(paused) == 0, "resuming twice answers 0")
	elseif frame == 7 then
		local slowAtSeven, fastAtSeven = slow, fast
		timer.cancel(slowTimer)
		timer.cancel(fastTimer)
		timer.cancel(zeroTimer)
		check(zero >= 5 and zero < frame, "a zero-period timer fired " .. zero .. " times in " .. frame .. " frames")
		check(slowAtSeven < frame, "a 10 ms timer fired " .. slowAtSeven .. " times in " .. frame .. " frames")
		check(fastAtSeven >= 15, "within-frame iterations fired " .. fastAtSeven .. " times")
	elseif frame == 12 then
		local left, firings = timer.cancel(foreverTimer)
		check(forever == 3, "forever timer fired " .. forever .. " times")
		check(left > 0 and left <= 100 and firings == 0, "cancel of a forever timer: " .. left .. ", " .. firings)
	elseif frame == 20 then
		check(table.concat(log, " ") == "b1 a1", "equal timers fired " .. table.concat(log, " "))
		check(#times == 3, "triple fired " .. #times .. " times")
		for i = 1, 3 do
			check(math.abs(times[i] - 100 * i) < 1000 / 30 + 0.01, "firing " .. i .. " at " .. times[i])
		end
		check(tableListener.fired == 1, "table listener fired")
		check(pausedFired and pausedFired >= 190, "the paused timer fired at " .. tostring(pausedFired))
		check(timer.pause(triple) == 0, "an expired timer cannot be paused")
		check(forever == 3, "a cancelled timer fires no more")
		local byTag = 0
		timer.performWithDelay(50, function() byTag = byTag + 1 end, 0, "group")
		timer.performWithDelay(50, function() byTag = byTag + 1 end, 0, "group")
		timer.cancel("group")
		timer.performWithDelay(50, function() check(byTag == 0, "cancelled by tag") print("timer checks passed") end)
	end
end)
