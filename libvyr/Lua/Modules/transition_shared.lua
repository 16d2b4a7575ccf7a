-- What both transition libraries share: key sets, listener calls and dissolves.

local shared = {}

function shared.set(...)
	local result = {}
	for i = 1, select("#", ...) do
		result[select(i, ...)] = true
	end
	return result
end

-- The keys whose values must be numbers (a NaN is refused).
shared.numberKeys = shared.set("x", "y", "xScale", "yScale", "rotation", "width", "height", "alpha", "xReference",
	"yReference", "maskX", "maskY", "maskScaleX", "maskScaleY", "maskRotation", "delta")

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
