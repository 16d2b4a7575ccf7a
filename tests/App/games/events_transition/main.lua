-- Tweens of plain tables on the counted run's frame clock (one frame is 1000/30 ms); the
-- run fails at the first failed check.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function near(a, b)
	return math.abs(a - b) < 0.01
end

local frameMs = 1000 / 30
local start = system.getTimer()
local counts = {}
local function count(name)
	return function()
		counts[name] = (counts[name] or 0) + 1
	end
end

-- Default time 500 ms, linear, onStart and onComplete once each.
local plain = { x = 0, y = 5 }
local plainDone
transition.to(plain, { x = 100, onStart = count("plainStart"), onComplete = function(target)
	check(target == plain, "onComplete gets the target")
	plainDone = system.getTimer() - start
end })

-- Easing, delay and delta.
local eased = { x = 10 }
transition.to(eased, { x = 20, time = 300, delay = 100, delta = true, transition = easing.outQuad })

-- Repeats: three cycles, each starting over at the start value.
local repeated = { alpha = 0 }
transition.to(repeated, { alpha = 1, time = 100, iterations = 3, onRepeat = count("repeat"),
	onComplete = count("repeatDone") })

-- Forever, until cancelled by tag; onCancel once.
local forever = { x = 0 }
transition.to(forever, { x = 1, time = 100, iterations = 0, tag = "loopers", onCancel = count("cancel") })

-- A loop runs forth and back and ends at its start.
local looped = { y = 0 }
transition.loop(looped, { y = 10, time = 200, onComplete = count("loopDone") })

-- from: the target starts at the given value and returns to its own.
local back = { x = 50 }
transition.from(back, { x = 0, time = 100 })
check(back.x == 0, "from moves the target at once")

-- Paused for 10 frames by target and resumed: ends that much later.
local pausable = { x = 0 }
local pausedDone
transition.to(pausable, { x = 1, time = 200, onPause = count("pause"), onResume = count("resume"),
	onComplete = function() pausedDone = system.getTimer() - start end })

-- Cancel by tween; a cancelled tween never completes.
local cancelled = { x = 0 }
local tween = transition.to(cancelled, { x = 1, time = 100, onComplete = count("cancelledDone") })

-- A sequence: the second element starts after the first, the third with the second.
local sequenced = { x = 0, y = 0, alpha = 1 }
transition.newSequence(sequenced, { name = "walk", transitions = {
	{ x = 10, time = 100 },
	{ y = 10, time = 100 },
	{ alpha = 0, time = 50, mode = "withPrevious" },
} })
transition.runSequence("walk")

-- Argument errors only when debugging; otherwise the call is ignored.
check(transition.to(nil, { x = 1 }) == nil, "nil target ignored")
transition.debugEnabled = true
local ok, message = pcall(transition.to, nil, { x = 1 })
check(not ok and string.find(message,
	"Transition 2.0:  you have to pass a display object to a transition.to call.", 1, true), "to error: " .. message)
ok, message = pcall(transition.runSequence, "nowhere")
check(not ok and string.find(message, "the sequence name passed to the transition.runSequence call does not exist.",
	1, true), "runSequence error")
transition.debugEnabled = false

-- With ignoreEmptyReference an empty cancel does nothing, while cancelAll still cancels.
local survivor = { x = 0 }
transition.to(survivor, { x = 1, time = 2000, tag = "survivor", onCancel = count("survivorCancel") })
transition.ignoreEmptyReference = true
transition.cancel()
transition.ignoreEmptyReference = false

-- The earlier library: to, from, cancel and onComplete.
local v1 = require("transition-v1")
check(v1 ~= transition and v1.to(nil, {}) == nil, "transition-v1 is its own library")
local old = { x = 0, alpha = 1 }
local oldDone = 0
v1.to(old, { x = 10, time = 100, delay = 0, onComplete = function() oldDone = oldDone + 1 end })
local oldFrom = { x = 5 }
v1.from(oldFrom, { x = 0, time = 100 })
local oldCancelled = { x = 0 }
v1.cancel(v1.to(oldCancelled, { x = 10, time = 100 }))
-- A delayed delta tween starts (and calls onStart) only when its delay has run out.
local oldDelayed = { x = 1 }
v1.to(oldDelayed, { x = 4, time = 100, delay = 200, delta = true, onStart = count("oldDelayedStart") })

-- Dissolves in both libraries: the source fades out and hides, the destination fades in.
local leaving, arriving = { alpha = 1, isVisible = true }, { alpha = 1, isVisible = false }
transition.dissolve(leaving, arriving, 100)
local oldLeaving, oldArriving = { alpha = 1, isVisible = true }, { alpha = 1, isVisible = false }
v1.dissolve(oldLeaving, oldArriving, 100)

local frame = 0
Runtime:addEventListener("enterFrame", function(event)
	frame = frame + 1
	local elapsed = event.time - start
	if frame == 2 then
		transition.cancel(tween)
		transition.pause(pausable)
		transition.pause(pausable)
	elseif frame == 4 then
		check(sequenced.x > 0, "the sequence started")
		check(oldDelayed.x == 1 and counts.oldDelayedStart == nil, "the delayed v1 tween waits")
		check(sequenced.y == 0, "the second element waits for the first")
	elseif frame == 12 then
		transition.resume(pausable)
		transition.resume(pausable)
	elseif frame == 15 then
		check(plain.x > 80 and plain.x < 100, "linear tween near its end: " .. plain.x)
		-- Function listeners run before the library's table listener: it shows the last frame.
		check(near(plain.x, 100 * (elapsed - frameMs) / 500), "linear tween value " .. plain.x)
		check(plain.y == 5, "untouched key")
	elseif frame == 30 then
		check(plain.x == 100 and plainDone and math.abs(plainDone - 500) <= frameMs + 0.01,
			"plain ended at " .. tostring(plainDone))
		check(counts.plainStart == 1, "onStart once")
		check(eased.x == 30, "delta tween ends at start + delta: " .. eased.x)
		check(repeated.alpha == 1 and counts["repeat"] == 2 and counts.repeatDone == 1,
			"repeats: " .. tostring(counts["repeat"]) .. " then done " .. tostring(counts.repeatDone))
		check(looped.y == 0 and counts.loopDone == 1, "loop ends at its start")
		check(back.x == 50, "from returns to the target's value")
		check(cancelled.x < 1 and counts.cancelledDone == nil, "cancelled tween never completes")
		check(counts.pause == 1 and counts.resume == 1, "onPause and onResume once each")
		check(sequenced.x == 10 and sequenced.y == 10 and sequenced.alpha == 0, "sequence ended")
		check(counts.survivorCancel == nil, "the empty cancel did nothing")
		check(old.x == 10 and oldDone == 1 and oldFrom.x == 5 and oldCancelled.x == 0, "transition-v1 tweens")
		check(oldDelayed.x == 5 and counts.oldDelayedStart == 1, "the delayed v1 tween ran once: " .. oldDelayed.x)
		for _, pair in ipairs({ { leaving, arriving }, { oldLeaving, oldArriving } }) do
			check(pair[1].alpha == 0 and not pair[1].isVisible, "dissolve hides its source")
			check(pair[2].alpha == 1 and pair[2].isVisible, "dissolve shows its destination")
		end
		transition.cancel("loopers")
		transition.cancel("loopers")
	elseif frame == 31 then
		check(counts.cancel == 1, "onCancel once")
		check(pausedDone and pausedDone >= 200 + 9 * frameMs, "paused tween ended at " .. tostring(pausedDone))
		transition.cancelAll()
		check(counts.survivorCancel == 1, "cancelAll cancels")
	elseif frame == 33 then
		check(not Runtime:hasEventListener("enterFrame", transition), "the idle library stops listening")
		print("transition checks passed")
	end
end)
