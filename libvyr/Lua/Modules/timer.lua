-- timer: delayed and repeating calls, driven by Runtime's "enterFrame" while any are due.
-- The run list is ordered by due time, latest first, so the next one due is the last.

local timer = {
	_runlist = {},
	_pausedTimers = {},
	_nextTime = nil,
	allowIterationsWithinFrame = false,
}

-- Records that fired this frame and wait to be inserted again when the frame step ends.
local waiting = {}
local listening = false
local stepping = false

local function now()
	return system.getTimer()
end

local function indexOf(list, record)
	for i = #list, 1, -1 do
		if list[i] == record then
			return i
		end
	end
	return nil
end

local function updateNextTime(self)
	local runlist = self._runlist
	local last = runlist[#runlist]
	self._nextTime = last and last._time or nil
end

local function listen(self)
	if not listening then
		listening = true
		Runtime:addEventListener("enterFrame", self)
	end
end

local function stopListeningWhenIdle(self)
	if listening and not self._nextTime and not stepping then
		listening = false
		Runtime:removeEventListener("enterFrame", self)
	end
end

local function insert(self, record)
	local runlist = self._runlist
	local position = #runlist + 1
	for i = 1, #runlist do
		if runlist[i]._time < record._time then
			position = i
			break
		end
	end
	table.insert(runlist, position, record)
	record._removed = nil
	updateNextTime(self)
	listen(self)
end

local function remove(self, record)
	local i = indexOf(self._runlist, record)
	if i then
		table.remove(self._runlist, i)
	else
		i = indexOf(waiting, record)
		if i then
			table.remove(waiting, i)
		end
	end
	record._removed = true
	updateNextTime(self)
	stopListeningWhenIdle(self)
end

local function insertWaiting(self)
	local records = waiting
	waiting = {}
	for i = 1, #records do
		insert(self, records[i])
	end
end

local function checkTimerOrTag(functionName, value)
	local t = type(value)
	if t ~= "table" and t ~= "string" then
		error("timer." .. functionName .. "(): invalid timerId or tag (table or string expected, got " .. t .. ")", 3)
	end
	return t == "string"
end

-- Calls operation for every record of the lists whose tag matches, last element first.
local function eachTagged(lists, tag, operation)
	for _, list in ipairs(lists) do
		for i = #list, 1, -1 do
			local record = list[i]
			if record and (tag == nil or record._tag == tag) then
				operation(record)
			end
		end
	end
end

function timer.performWithDelay(delay, listener, iterations, tag)
	if type(delay) ~= "number" then
		error("timer.performWithDelay(): invalid delay (number expected, got " .. type(delay) .. ")", 2)
	end
	local listenerType = type(listener)
	if listenerType ~= "function" and not (listenerType == "table" and type(listener.timer) == "function") then
		return nil
	end
	if type(iterations) == "string" then
		tag, iterations = iterations, nil
	end
	if type(tag) ~= "string" then
		tag = ""
	end
	local record = {
		_listener = listener,
		_time = now() + delay,
		_count = 1,
		_tag = tag,
		_inFrameIterations = timer.allowIterationsWithinFrame,
	}
	if type(iterations) == "number" and iterations ~= 1 then
		record._delay = delay
		record._iterations = iterations > 1 and iterations - 1 or -1
	end
	insert(timer, record)
	return record
end

local function cancelRecord(self, record)
	local left = record._time - (record._pauseTime or now())
	local firings = record._iterations and record._iterations + 1 or 1
	record._cancelled = true
	record._expired = true
	local i = indexOf(self._pausedTimers, record)
	if i then
		table.remove(self._pausedTimers, i)
	end
	return left, firings
end

local function pauseRecord(self, record, quiet)
	if record._expired then
		if not quiet then
			print("WARNING: timer.pause( timerId ) cannot pause a timerId that is already expired.")
		end
		return 0
	end
	if record._pauseTime then
		if not quiet then
			print("WARNING: timer.pause( timerId ) ignored because timerId is already paused.")
		end
		return 0
	end
	local time = now()
	record._pauseTime = time
	self._pausedTimers[#self._pausedTimers + 1] = record
	remove(self, record)
	return record._time - time
end

local function resumeRecord(self, record, quiet)
	if record._expired then
		if not quiet then
			print("WARNING: timer.resume( timerId ) cannot resume a timerId that is already expired.")
		end
		return 0
	end
	if not record._pauseTime then
		if not quiet then
			print("WARNING: timer.resume( timerId ) ignored because timerId was not paused.")
		end
		return 0
	end
	local left = record._time - record._pauseTime
	record._time = now() + left
	record._pauseTime = nil
	local i = indexOf(self._pausedTimers, record)
	if i then
		table.remove(self._pausedTimers, i)
	end
	insert(self, record)
	return left
end

function timer.cancel(timerOrTag)
	if checkTimerOrTag("cancel", timerOrTag) then
		eachTagged({ timer._runlist, timer._pausedTimers, waiting }, timerOrTag, function(record)
			cancelRecord(timer, record)
		end)
		return
	end
	return cancelRecord(timer, timerOrTag)
end

function timer.pause(timerOrTag)
	if checkTimerOrTag("pause", timerOrTag) then
		eachTagged({ timer._runlist, waiting }, timerOrTag, function(record)
			if not record._expired and not record._pauseTime then
				pauseRecord(timer, record, true)
			end
		end)
		return
	end
	return pauseRecord(timer, timerOrTag, false)
end

function timer.resume(timerOrTag)
	if checkTimerOrTag("resume", timerOrTag) then
		eachTagged({ timer._pausedTimers }, timerOrTag, function(record)
			resumeRecord(timer, record, true)
		end)
		return
	end
	return resumeRecord(timer, timerOrTag, false)
end

function timer.pauseAll()
	eachTagged({ timer._runlist, waiting }, nil, function(record)
		pauseRecord(timer, record, true)
	end)
end

function timer.resumeAll()
	eachTagged({ timer._pausedTimers }, nil, function(record)
		resumeRecord(timer, record, true)
	end)
end

function timer.cancelAll()
	eachTagged({ timer._runlist, timer._pausedTimers, waiting }, nil, function(record)
		cancelRecord(timer, record)
	end)
end

function timer:enterFrame(event)
	local time = event.time
	-- A listener error in the last frame may have left records waiting.
	insertWaiting(self)
	stepping = true
	local runlist = self._runlist
	local timerEvent = #runlist > 0 and { name = "timer", time = time } or nil
	while self._nextTime and self._nextTime <= time do
		local record = runlist[#runlist]
		remove(self, record)
		if not (record._expired or record._cancelled or record._pauseTime) then
			timerEvent.source = record
			timerEvent.count = record._count
			record._count = record._count + 1
			local listener = record._listener
			if type(listener) == "function" then
				listener(timerEvent)
			else
				listener:timer(timerEvent)
			end
			local iterations = record._iterations
			if iterations == nil or iterations == 0 then
				record._expired = true
			else
				if iterations > 0 then
					record._iterations = iterations - 1
				end
				record._time = record._time + record._delay
				-- A record the listener cancelled or paused is not scheduled again here.
				if not (record._cancelled or record._pauseTime) then
					-- A zero period would fire forever within one frame.
					if record._inFrameIterations and record._delay > 0 then
						insert(self, record)
					else
						waiting[#waiting + 1] = record
					end
				end
			end
		end
	end
	insertWaiting(self)
	stepping = false
	stopListeningWhenIdle(self)
end

return timer
