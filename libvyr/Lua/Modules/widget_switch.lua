-- widget_switch: an on/off switch (a track and a handle that slides), a radio button (one of
-- the radio switches in the same group is on) or a check box. The state changes when a touch
-- that began on the switch ends on it.

local widget = require("widget")

local M = {}
local widgetName = "widget.newSwitch"

local frameOf = widget._frame

local function createOnOff(view, options, theme, sheet, sheetData)
	local source = options.sheet and options or theme
	local width = options.backgroundWidth or theme.backgroundWidth
	local height = options.backgroundHeight or theme.backgroundHeight
	widget._required(width, widgetName, "backgroundWidth")
	widget._required(height, widgetName, "backgroundHeight")
	local overlayWidth = widget._required(options.overlayWidth or theme.overlayWidth, widgetName, "overlayWidth")
	local overlayHeight = widget._required(options.overlayHeight or theme.overlayHeight, widgetName, "overlayHeight")
	local handleWidth = options.handleWidth or theme.handleWidth or height
	local handleHeight = options.handleHeight or theme.handleHeight or height
	view._off = display.newImageRect(view, sheet, frameOf(sheetData, theme, source.backgroundFrame), width, height)
	view._on = display.newImageRect(view, sheet, frameOf(sheetData, theme, source.backgroundOnFrame or source.backgroundFrame), width, height)
	if source.overlayFrame then
		view._overlay = display.newImageRect(view, sheet, frameOf(sheetData, theme, source.overlayFrame), overlayWidth, overlayHeight)
	end
	view._handle = display.newImageRect(view, sheet, frameOf(sheetData, theme, source.handleDefaultFrame), handleWidth, handleHeight)
	view._handleOver = display.newImageRect(view, sheet, frameOf(sheetData, theme, source.handleOverFrame or source.handleDefaultFrame), handleWidth, handleHeight)
	view._handleOver.isVisible = false
	view._travel = (width - handleWidth) / 2
	view._width, view._height = width, height
end

local function createToggle(view, options, theme, sheet, sheetData, width, height)
	local source = options.sheet and options or theme
	view._off = display.newImageRect(view, sheet, frameOf(sheetData, theme, source.frameOff), width, height)
	view._on = display.newImageRect(view, sheet, frameOf(sheetData, theme, source.frameOn), width, height)
	view._width, view._height = width, height
end

local function show(view, isAnimated)
	local on = view._isOn
	if view._handle then
		local x = on and view._travel or -view._travel
		for _, handle in ipairs({ view._handle, view._handleOver }) do
			transition.cancel(handle)
			if isAnimated then
				transition.to(handle, { time = 150, x = x, transition = easing.outQuad })
			else
				handle.x = x
			end
		end
		transition.cancel(view._on)
		if isAnimated then
			transition.to(view._on, { time = 150, alpha = on and 1 or 0 })
		else
			view._on.alpha = on and 1 or 0
		end
	else
		view._on.isVisible = on
		view._off.isVisible = not on
	end
end

function M.new(options)
	local switchType = options.switchType or "onOff"
	local kind = switchType == "onOff" and "switch" or (switchType == "radio" and "radio" or "checkbox")
	local theme = options.sheet == nil and widget._themeEntry(kind, widgetName) or nil
	widget._checkRequirements(options, theme, widgetName)
	theme = theme or {}
	local sheet = options.sheet or widget._themeSheet(theme)
	local sheetData = options.sheetData
	options.widgetType = "switch"
	local switch = widget._new(options)
	local view = display.newGroup()
	switch:insert(view)
	switch._view = view
	view._switchType = switchType
	view._onPress, view._onRelease, view._onEvent = options.onPress, options.onRelease, options.onEvent

	if switchType == "onOff" then
		createOnOff(view, options, theme, sheet, sheetData)
	else
		local width = widget._required(options.width or theme.width, widgetName, "width")
		local height = widget._required(options.height or theme.height, widgetName, "height")
		createToggle(view, options, theme, sheet, sheetData, width, height)
	end
	view._isOn = options.initialSwitchState == true
	switch.isOn = view._isOn
	show(view, false)

	function view:_setOn(on, isAnimated)
		self._isOn = on
		self.parent.isOn = on
		show(self, isAnimated)
		if on and self._switchType == "radio" then
			-- The other radio switches of the same group go off.
			local group = self.parent.parent
			for i = 1, group and group.numChildren or 0 do
				local other = group[i]
				if other ~= self.parent and other._widgetType == "switch" and other._view._switchType == "radio"
					and other._view._isOn then
					other._view:_setOn(false, isAnimated)
				end
			end
		end
	end

	function view:touch(event)
		local phase = event.phase
		local owner = self.parent
		event.target = owner
		local counted = false
		if phase == "began" then
			counted = true
			self._isFocus = true
			if self._handleOver then
				self._handle.isVisible, self._handleOver.isVisible = false, true
			end
			display.getCurrentStage():setFocus(self, event.id)
			if self._onPress then
				self._onPress(event)
			end
		elseif self._isFocus and (phase == "ended" or phase == "cancelled") then
			counted = true
			if self._handleOver then
				self._handle.isVisible, self._handleOver.isVisible = true, false
			end
			if phase == "ended" and widget._isWithinBounds(owner, event) then
				if self._switchType == "radio" then
					if not self._isOn then
						self:_setOn(true, true)
					end
				else
					self:_setOn(not self._isOn, true)
				end
			end
			self._isFocus = false
			display.getCurrentStage():setFocus(nil, event.id)
			if self._onRelease then
				self._onRelease(event)
			end
		elseif self._isFocus then
			counted = true
		end
		if counted and self._onEvent then
			self._onEvent(event)
		end
		return true
	end
	view:addEventListener("touch", view)

	function switch:setState(state)
		if type(state) ~= "table" or type(state.isOn) ~= "boolean" then
			error("ERROR: " .. widgetName .. ": setState - isOn (true/false) expected, got "
				.. tostring(type(state) == "table" and state.isOn or nil), 2)
		end
		self._view:_setOn(state.isOn, state.isAnimated == true)
		if type(state.onComplete) == "function" then
			state.onComplete({ target = self })
		end
	end

	widget._calculatePosition(switch, options)
	return switch
end

return M
