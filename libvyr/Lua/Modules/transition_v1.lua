-- The earlier transition library, for scripts that ask for "transition-v1": tweens with
-- onStart and onComplete only, dissolves and slides.

local easing = require("easing")
local shared = require("_transition_shared")

local lib = {
	_activeTweens = {},
	_hasEventListener = false,
}

local set = shared.set

lib._nonPropertyKeys = set("time", "transition", "delay", "delta", "onStart", "onComplete")
local checkNumber = shared.checkNumber

local callListener = shared.callListener

local function initialize(tween, params)
	callListener(tween._onStart, "onStart", tween._target)
	shared.setKeys(tween, params, lib._nonPropertyKeys)
end

function lib.to(target, params)
	if target == nil or params == nil then
		return nil
	end
	local tween = {
		_target = target,
		_timeStart = system.getTimer(),
		_duration = params.time or 500,
		_transition = params.transition or easing.linear,
		_onStart = params.onStart,
		_onComplete = params.onComplete,
	}
	if type(params.delay) == "number" then
		tween._delay = params.delay
		tween._delayParams = shared.copy(params)
	else
		initialize(tween, params)
	end
	local active = lib._activeTweens
	active[#active + 1] = tween
	if not lib._hasEventListener then
		lib._hasEventListener = true
		Runtime:addEventListener("enterFrame", lib)
	end
	return tween
end

function lib.from(target, params)
	if target == nil or params == nil then
		return nil
	end
	local reversed = {}
	for key, value in pairs(params) do
		if not lib._nonPropertyKeys[key] then
			checkNumber(key, value)
			reversed[key] = target[key]
			target[key] = value
		else
			reversed[key] = value
		end
	end
	return lib.to(target, reversed)
end

function lib.cancel(tween)
	if tween then
		tween._cancel = true
	end
end

-- One frame of one tween; true when it leaves the active list.
local function step(tween, time)
	if tween._cancel then
		return true
	end
	if not shared.startAfterDelay(tween, time, initialize) then
		return false
	end
	local target, duration = tween._target, tween._duration
	local t = time - tween._timeStart
	if t < 0 then
		t = 0
	end
	if t < duration then
		for key, start in pairs(tween._keysStart) do
			target[key] = tween._transition(t, duration, start, tween._keysFinish[key] - start)
		end
		return false
	end
	for key, finish in pairs(tween._keysFinish) do
		target[key] = finish
	end
	tween._cancel = true
	callListener(tween._onComplete, "onComplete", target)
	return true
end

function lib:enterFrame(event)
	local active = self._activeTweens
	local i = 1
	while i <= #active do
		if step(active[i], event.time) then
			table.remove(active, i)
		else
			i = i + 1
		end
	end
	if #active == 0 then
		self._hasEventListener = false
		Runtime:removeEventListener("enterFrame", self)
	end
end

function lib.dissolve(source, destination, time, delay)
	shared.dissolve(lib.to, source, destination, time, delay)
end

local opposite = { left = "right", right = "left", top = "bottom" }

-- How far an object must move to leave the stage towards a side; nil without bounds.
local function offsetTowards(object, side)
	local bounds = object.stageBounds
	if not bounds then
		return nil
	end
	if side == "left" then
		return bounds.xMax, 0
	elseif side == "right" then
		return bounds.xMin - display.stageWidth, 0
	elseif side == "top" then
		return 0, bounds.yMax
	end
	return 0, bounds.yMin - display.stageHeight
end

local function slideOut(object, side, time)
	local dx, dy = offsetTowards(object, side)
	if not dx then
		return
	end
	lib.to(object, {
		x = object.x - dx,
		y = object.y - dy,
		time = time,
		onComplete = function(o)
			o.isVisible = false
		end,
	})
end

local function slideIn(object, side, time)
	local dx, dy = offsetTowards(object, side)
	if not dx then
		return
	end
	local x, y = object.x, object.y
	object.x, object.y = x - dx, y - dy
	lib.to(object, { x = x, y = y, time = time })
end

function lib.slide(source, destination, time, direction, mode)
	time = time or 1000
	source.isVisible = true
	destination.isVisible = true
	if mode == "over" then
		lib.to(source, {
			alpha = 0,
			time = time,
			onStart = function(o)
				o.alpha = 1
			end,
			onComplete = function(o)
				o.isVisible = false
			end,
		})
	else
		slideOut(source, opposite[direction] or "top", time)
	end
	slideIn(destination, direction, time)
end

return lib
