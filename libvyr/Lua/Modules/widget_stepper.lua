-- widget_stepper: a minus and a plus button around a value between a minimum and a maximum.
-- Held down, a side steps again every timerIncrementSpeed milliseconds, twice as fast after
-- changeSpeedAtIncrement steps.

local widget = require("widget")

local M = {}
local widgetName = "widget.newStepper"
local frameOf = widget._frame
local fastestStep = 50

function M.new(options)
	local theme = options.sheet == nil and widget._themeEntry("stepper", widgetName) or nil
	widget._checkRequirements(options, theme, widgetName)
	theme = theme or {}
	local source = options.sheet and options or theme
	local sheet = options.sheet or widget._themeSheet(theme)
	local width = widget._required(options.width or theme.width, widgetName, "width")
	local height = widget._required(options.height or theme.height, widgetName, "height")
	local minimum = options.minimumValue or 0
	local maximum = options.maximumValue or math.huge
	if minimum > maximum then
		error("ERROR: " .. widgetName .. ": minimumValue must not be greater than maximumValue", 0)
	end

	options.widgetType = "stepper"
	local stepper = widget._new(options)
	local view = display.newGroup()
	stepper:insert(view)
	stepper._view = view
	view._onPress, view._onHold = options.onPress, options.onHold
	view._minimum, view._maximum = minimum, maximum
	view._incrementSpeed = options.timerIncrementSpeed or 1000
	view._changeSpeedAt = options.changeSpeedAtIncrement or 5
	view._value = math.max(minimum, math.min(maximum, options.initialValue or minimum))
	stepper.value = view._value

	local frames = {}
	for _, state in ipairs({ "default", "noMinus", "noPlus", "minusActive", "plusActive" }) do
		local image = display.newImageRect(view, sheet, frameOf(options.sheetData, theme, source[state .. "Frame"]), width, height)
		image.isVisible = false
		frames[state] = image
	end

	function view:_show(pressed)
		local state = "default"
		if pressed == "minus" then
			state = "minusActive"
		elseif pressed == "plus" then
			state = "plusActive"
		elseif self._value <= self._minimum then
			state = "noMinus"
		elseif self._value >= self._maximum then
			state = "noPlus"
		end
		for name, image in pairs(frames) do
			image.isVisible = name == state
		end
	end

	-- One step towards side; the listener hears the new value, or the limit reached.
	function view:_step(side, event, listener)
		local phase
		if side == "plus" then
			if self._value >= self._maximum then
				phase = "maxLimit"
			else
				self._value = math.min(self._value + 1, self._maximum)
				phase = "increment"
			end
		else
			if self._value <= self._minimum then
				phase = "minLimit"
			else
				self._value = math.max(self._value - 1, self._minimum)
				phase = "decrement"
			end
		end
		self.parent.value = self._value
		if listener then
			listener({ name = event.name, phase = phase, value = self._value, target = self.parent, x = event.x, y = event.y })
		end
	end

	function view:_stopHold()
		if self._timer then
			timer.cancel(self._timer)
			self._timer = nil
		end
	end

	function view:_hold(side, event, delay)
		self._timer = timer.performWithDelay(delay, function()
			self._timer = nil
			self._steps = self._steps + 1
			self:_step(side, event, self._onHold or self._onPress)
			local nextDelay = delay
			if self._steps % self._changeSpeedAt == 0 then
				nextDelay = math.max(delay / 2, fastestStep)
			end
			self:_hold(side, event, nextDelay)
		end)
	end

	function view:touch(event)
		local phase = event.phase
		if phase == "began" then
			local x = self:contentToLocal(event.x, event.y)
			local side = x < 0 and "minus" or "plus"
			self._side = side
			self._isFocus = true
			self._steps = 0
			display.getCurrentStage():setFocus(self, event.id)
			self:_show(side)
			self:_step(side, event, self._onPress)
			self:_hold(side, event, self._incrementSpeed)
		elseif self._isFocus and (phase == "ended" or phase == "cancelled") then
			self:_stopHold()
			self._isFocus = false
			display.getCurrentStage():setFocus(nil, event.id)
			self:_show(nil)
		end
		return true
	end
	view:addEventListener("touch", view)

	function stepper:setValue(value)
		if type(value) ~= "number" then
			error("ERROR: " .. widgetName .. ": setValue - value (number) expected, got " .. type(value), 2)
		end
		local view = self._view
		view._value = math.max(view._minimum, math.min(view._maximum, value))
		self.value = view._value
		view:_show(nil)
	end

	function stepper:getValue()
		return self._view._value
	end

	function stepper:_finalize()
		self._view:_stopHold()
	end

	view:_show(nil)
	widget._calculatePosition(stepper, options)
	return stepper
end

return M
