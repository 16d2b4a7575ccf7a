-- transition: property tweens of display objects and tables, with repeats, loops,
-- sequences, tags, and pause, resume and cancel by tween, object or tag. The library
-- listens to Runtime's "enterFrame" while it has tweens.

local Library = require("OrvaneLibrary")
local easing = require("easing")
local shared = require("_transition_shared")

local lib = Library:new({ name = "transition", publisherId = "com.orvane", version = 2 })

lib._transitionTable = {}
lib._enterFrameTweens = nil
lib._sequenceTable = {}
lib._prevSuspendTime = 0
lib._hasEventListener = false
lib.debugEnabled = false
lib.ignoreEmptyReference = false

local set = shared.set

lib._reservedProperties = set("time", "delay", "delta", "iterations", "tag", "transition", "onComplete", "onPause",
	"onResume", "onCancel", "onRepeat", "onStart")
lib._numberKeys = shared.numberKeys

local listenerNames = { "onStart", "onComplete", "onPause", "onResume", "onCancel", "onRepeat" }

local function now()
	return system.getTimer()
end

local function fail(text)
	error("Transition 2.0: " .. text, 3)
end

local copy = shared.copy

local callListener = shared.callListener

local function validListener(listener, name)
	local t = type(listener)
	if t == "function" or (t == "table" and type(listener[name]) == "function") then
		return listener
	end
	return nil
end

-- Start and end values of every tweened key; onStart runs first so it can set them up.
local function initialize(tween, params)
	if not tween._started then
		tween._started = true
		callListener(tween._onStart, "onStart", tween._target)
	end
	shared.setKeys(tween, params, lib._reservedProperties, lib._numberKeys)
end

local function addTween(tween)
	local list = lib._enterFrameTweens or lib._transitionTable
	list[#list + 1] = tween
	if not lib._hasEventListener then
		lib._hasEventListener = true
		Runtime:addEventListener("enterFrame", lib)
	end
end

-- Every active tween, also those of an update in progress.
local function eachTween(operation)
	local lists = { lib._enterFrameTweens, lib._transitionTable }
	for _, list in pairs(lists) do
		for i = 1, #list do
			operation(list[i])
		end
	end
end

function lib.to(target, params)
	if target == nil then
		if lib.debugEnabled then
			fail(" you have to pass a display object to a transition.to call.")
		end
		return nil
	end
	if params == nil then
		if lib.debugEnabled then
			fail(" you have to pass a params table to a transition.to call.")
		end
		return nil
	end
	local tween = {
		_target = target,
		_timeStart = now(),
		_duration = params.time or 500,
		iterations = params.iterations or 1,
		tag = params.tag or "",
		_transition = params.transition or easing.linear,
		_generatedByComposer = params.generatedBy == "composer",
		_instantiatedByTransLib = true,
	}
	for _, name in ipairs(listenerNames) do
		tween["_" .. name] = validListener(params[name], name)
	end
	if type(params.delay) == "number" and params.delay ~= 0 then
		tween._delay = params.delay
		tween._delayParams = copy(params)
	else
		initialize(tween, params)
	end
	addTween(tween)
	return tween
end

function lib.from(target, params)
	if target == nil then
		if lib.debugEnabled then
			fail(" you have to pass a display object to a transition.from call.")
		end
		return nil
	end
	if params == nil then
		if lib.debugEnabled then
			fail(" you have to pass a params table to a transition.from call.")
		end
		return nil
	end
	local reversed = {}
	for key, value in pairs(params) do
		local current = not lib._reservedProperties[key] and target[key]
		if current then
			if params.delta then
				target[key] = current + value
				reversed[key] = -value
			else
				target[key] = value
				reversed[key] = current
			end
		else
			reversed[key] = value
		end
	end
	return lib.to(target, reversed)
end

function lib.loop(target, params)
	local tween = lib.to(target, params)
	if tween then
		tween._isLoop = true
	end
	return tween
end

-- Whether a call of pause, resume or cancel with what reaches the tween.
local function selects(what, tween)
	if tween._generatedByComposer then
		return false
	end
	if what == nil then
		return true
	end
	if type(what) == "string" then
		return tween.tag == what
	end
	if type(what) == "table" and what._instantiatedByTransLib then
		return tween == what
	end
	return tween._target == what
end

local function pauseTween(tween)
	if tween._cancelled then
		return
	end
	if not tween._paused then
		tween._paused = true
		tween._lastPausedTime = tween._lastPausedTime or now()
	end
	tween._resume = nil
	if not tween._pauseTriggered then
		tween._pauseTriggered = true
		tween._resumeTriggered = nil
		callListener(tween._onPause, "onPause", tween._target)
	end
end

local function resumeTween(tween)
	if not tween._paused or tween._cancelled then
		return
	end
	tween._resume = true
	if not tween._resumeTriggered then
		tween._resumeTriggered = true
		tween._pauseTriggered = nil
		callListener(tween._onResume, "onResume", tween._target)
	end
end

local function cancelTween(tween)
	tween._cancelled = true
	if not tween._cancelTriggered then
		tween._cancelTriggered = true
		callListener(tween._onCancel, "onCancel", tween._target)
	end
end

local function apply(operation, what, all)
	if what == nil and not all and lib.ignoreEmptyReference then
		return
	end
	eachTween(function(tween)
		if selects(what, tween) then
			operation(tween)
		end
	end)
end

function lib.pause(what)
	apply(pauseTween, what, false)
end

function lib.resume(what)
	apply(resumeTween, what, false)
end

function lib.cancel(what)
	apply(cancelTween, what, false)
end

function lib.pauseAll()
	apply(pauseTween, nil, true)
end

function lib.resumeAll()
	apply(resumeTween, nil, true)
end

function lib.cancelAll()
	apply(cancelTween, nil, true)
end

-- Each element's delay becomes its start within the sequence; "withPrevious" starts
-- together with the element before it.
function lib.newSequence(target, params)
	if target == nil then
		if lib.debugEnabled then
			fail(" you have to pass a target object to a transition.createSequence call.")
		end
		return
	end
	if params == nil then
		if lib.debugEnabled then
			fail(" you have to pass a params table to a transition.createSequence call.")
		end
		return
	end
	if params.name == nil then
		if lib.debugEnabled then
			fail(" you have to pass a name in the params table to a transition.createSequence call.")
		end
		return
	end
	if type(params.transitions) ~= "table" then
		if lib.debugEnabled then
			fail(" you have to pass a table of transitions in the params table to a transition.createSequence call.")
		end
		return
	end
	local elements = {}
	local elapsed = 0
	local previousTime, previousDelay = 0, 0
	for i, element in ipairs(params.transitions) do
		local own = element.delay or 0
		local time = element.time or 500
		local delay = own + elapsed
		if element.mode == "withPrevious" and i > 1 then
			delay = delay - previousTime - previousDelay
		end
		local counted = element.mode == "withPrevious" and 0 or time
		elapsed = elapsed + counted + own
		previousTime, previousDelay = counted, own
		local scheduled = copy(element)
		scheduled.delay = delay
		elements[i] = scheduled
	end
	lib._sequenceTable[params.name] = { transitions = elements, object = target }
end

function lib.runSequence(name)
	if name == nil then
		if lib.debugEnabled then
			fail(" you have to pass a sequence name to a transition.runSequence call.")
		end
		return
	end
	local sequence = lib._sequenceTable[name]
	if not sequence then
		if lib.debugEnabled then
			fail(" the sequence name passed to the transition.runSequence call does not exist.")
		end
		return
	end
	for _, element in ipairs(sequence.transitions) do
		local params = copy(element)
		params.mode = nil
		lib.to(sequence.object, params)
	end
end

-- The parameters shared by the convenience forms.
local function convenienceParams(params)
	local result = {
		time = params.time or 500,
		delay = params.delay or 0,
		transition = params.transition or easing.linear,
		tag = params.tag,
	}
	for _, name in ipairs(listenerNames) do
		result[name] = params[name]
	end
	return result
end

local function convenience(name, build)
	lib[name] = function(target, params)
		if target == nil then
			if lib.debugEnabled then
				fail(" you have to pass a target object to a transition." .. name .. " call.")
			end
			return nil
		end
		params = params or {}
		local result = convenienceParams(params)
		build(result, target, params)
		return lib.to(target, result)
	end
end

convenience("moveTo", function(result, target, params)
	result.x, result.y = params.x, params.y
	result.xScale, result.yScale, result.alpha = params.xScale, params.yScale, params.alpha
end)

convenience("moveBy", function(result, target, params)
	result.x = target.x + (params.x or 0)
	result.y = target.y + (params.y or 0)
end)

convenience("scaleTo", function(result, target, params)
	result.xScale, result.yScale = params.xScale, params.yScale
end)

convenience("scaleBy", function(result, target, params)
	result.xScale = target.xScale + (params.xScale or 0)
	result.yScale = target.yScale + (params.yScale or 0)
end)

convenience("fadeIn", function(result, target, params)
	result.alpha = 1
	result.x, result.y = params.x, params.y
end)

convenience("fadeOut", function(result, target, params)
	result.alpha = 0
	result.x, result.y = params.x, params.y
end)

convenience("blink", function(result, target, params)
	result.alpha = 0
	result.time = (params.time or 500) * 0.5
	result.transition = easing.continuousLoop
	result.iterations = -1
end)

function lib.dissolve(source, destination, time, delay)
	shared.dissolve(lib.to, source, destination, time, delay)
end

-- One frame of one tween; true when the tween is done and leaves the active list.
local function step(tween, time)
	if tween._done then
		return true
	end
	if tween._resume then
		if tween._lastPausedTime then
			tween._timeStart = tween._timeStart + (time - tween._lastPausedTime)
		end
		tween._paused, tween._resume, tween._lastPausedTime = nil, nil, nil
	elseif tween._paused and not tween._lastPausedTime then
		tween._lastPausedTime = time
	end
	if tween._cancelled then
		return true
	end
	if tween._paused then
		return false
	end
	if not shared.startAfterDelay(tween, time, initialize) then
		return false
	end

	local target, duration, ease = tween._target, tween._duration, tween._transition
	local keysStart, keysFinish = tween._keysStart, tween._keysFinish
	local t = time - tween._timeStart
	if t < 0 then
		t = 0
	end
	if t < duration then
		if tween._isLoop then
			t = t * 2
			if t > duration then
				t = 2 * duration - t
			end
		end
		for key, start in pairs(keysStart) do
			target[key] = ease(t, duration, start, keysFinish[key] - start)
		end
		return false
	end

	local endsAtStart = tween._isLoop or ease == easing.continuousLoop
	if not endsAtStart then
		for key, finish in pairs(keysFinish) do
			target[key] = finish
		end
	elseif tween.iterations == 1 then
		for key, start in pairs(keysStart) do
			target[key] = start
		end
	end
	if tween.iterations == 1 then
		tween._done = true
		callListener(tween._onComplete, "onComplete", target)
		return true
	end
	if tween.iterations > 0 then
		tween.iterations = tween.iterations - 1
	end
	tween._timeStart = tween._timeStart + duration
	callListener(tween._onRepeat, "onRepeat", target)
	return false
end

function lib:enterFrame(event)
	local time = event.time
	-- A listener error in the last update left its tweens in the array being processed.
	local unfinished = self._enterFrameTweens
	if unfinished then
		for k = 1, #self._transitionTable do
			unfinished[#unfinished + 1] = self._transitionTable[k]
		end
		self._transitionTable = unfinished
	end
	local processing = self._transitionTable
	self._transitionTable = {}
	self._enterFrameTweens = processing
	local done = {}
	local i = 1
	while i <= #processing do
		if step(processing[i], time) then
			done[#done + 1] = i
		end
		i = i + 1
	end
	for k = #done, 1, -1 do
		table.remove(processing, done[k])
	end
	local installed = self._transitionTable
	for k = 1, #installed do
		processing[#processing + 1] = installed[k]
	end
	self._enterFrameTweens = nil
	self._transitionTable = processing
	if #processing == 0 then
		self._hasEventListener = false
		Runtime:removeEventListener("enterFrame", self)
	end
end

Runtime:addEventListener("system", function(event)
	if event.type == "applicationSuspend" then
		lib._prevSuspendTime = now()
	elseif event.type == "applicationResume" then
		local suspended = now() - lib._prevSuspendTime
		eachTween(function(tween)
			tween._timeStart = tween._timeStart + suspended
		end)
	end
end)

return lib
