-- What both transition libraries share: key sets, the tweened keys, the delayed start,
-- listener calls and dissolves.

local shared = {}

function shared.set(...)
	local result = {}
	for i = 1, select("#", ...) do
		result[select(i, ...)] = true
	end
	return result
end

-- A shallow copy of a table.
function shared.copy(t)
	local result = {}
	for k, v in pairs(t) do
		result[k] = v
	end
	return result
end

-- The keys whose values must be numbers (a NaN is refused).
shared.numberKeys = shared.set("x", "y", "xScale", "yScale", "rotation", "width", "height", "alpha", "xReference",
	"yReference", "maskX", "maskY", "maskScaleX", "maskScaleY", "maskRotation", "delta")

-- A NaN for a key whose value must be a number is refused.
function shared.checkNumber(key, value, numberKeys)
	if (numberKeys or shared.numberKeys)[key] and value ~= value then
		print("ERROR: Invalid number argument provided. Attempt to set property " .. tostring(key) .. " to NaN.")
		assert(false)
	end
end

-- The start and end values of every key of params outside reserved that the target has:
-- the end is the value given, or the start plus it when params.delta is set.
function shared.setKeys(tween, params, reserved, numberKeys)
	local target = tween._target
	local keysStart, keysFinish = {}, {}
	for key, value in pairs(params) do
		if not reserved[key] then
			local current = target[key]
			if current then
				shared.checkNumber(key, value, numberKeys)
				keysStart[key] = current
				keysFinish[key] = params.delta and current + value or value
			end
		end
	end
	tween._keysStart = keysStart
	tween._keysFinish = keysFinish
end

-- False while a delayed tween waits; when its delay has run out it starts at time, set up
-- by initialize with the parameters kept for it. True for a tween that is not waiting.
function shared.startAfterDelay(tween, time, initialize)
	if tween._delay then
		if tween._timeStart + tween._delay > time then
			return false
		end
		tween._delay = nil
		tween._timeStart = time
		initialize(tween, tween._delayParams)
		tween._delayParams = nil
	end
	return true
end

-- A function is called with the target; a table has its method of that name called.
function shared.callListener(listener, name, target)
	if type(listener) == "function" then
		listener(target)
	elseif type(listener) == "table" and type(listener[name]) == "function" then
		listener[name](listener, target)
	end
end

-- Fades source out and destination in over time after delay, through a library's `to`.
function shared.dissolve(to, source, destination, time, delay)
	time = time or 500
	delay = delay or 0
	to(source, {
		alpha = 0,
		time = time,
		delay = delay,
		onStart = function(object)
			object.alpha = 1
		end,
		onComplete = function(object)
			object.isVisible = false
		end,
	})
	to(destination, {
		alpha = 1,
		time = time,
		delay = delay,
		onStart = function(object)
			object.alpha = 0
			object.isVisible = true
		end,
	})
end

return shared
