-- widget_slider: a track with a filled part and a handle, horizontal or vertical; the value
-- runs from 0 to 100. A touch anywhere on the track moves the handle there.

local widget = require("widget")

local M = {}
local widgetName = "widget.newSlider"
local frameOf = widget._frame

function M.new(options)
	local orientation = options.orientation or "horizontal"
	if orientation ~= "horizontal" and orientation ~= "vertical" then
		error("ERROR: " .. widgetName .. ": Unexpected orientation " .. tostring(orientation), 0)
	end
	local theme = options.sheet == nil and widget._themeEntry("slider", widgetName) or nil
	widget._checkRequirements(options, theme, widgetName)
	theme = theme or {}
	local source = options.sheet and options or theme
	local sheet = options.sheet or widget._themeSheet(theme)
	local sheetData = options.sheetData
	local isHorizontal = orientation == "horizontal"
	local length = isHorizontal and widget._required(options.width, widgetName, "width")
		or widget._required(options.height, widgetName, "height")
	local frameWidth = options.frameWidth or theme.frameWidth or 5
	local frameHeight = options.frameHeight or theme.frameHeight or 10
	local handleWidth = options.handleWidth or theme.handleWidth or 28
	local handleHeight = options.handleHeight or theme.handleHeight or 28

	options.widgetType = "slider"
	local slider = widget._new(options)
	local view = display.newGroup()
	slider:insert(view)
	slider._view = view
	view._listener = options.listener
	view._length = length
	view._isHorizontal = isHorizontal

	-- The cap and thickness across the track: a vertical track uses the pieces turned.
	local cap, across = frameWidth, frameHeight
	local function piece(frame)
		if isHorizontal then
			return display.newImageRect(view, sheet, frameOf(sheetData, theme, frame), cap, across)
		end
		return display.newImageRect(view, sheet, frameOf(sheetData, theme, frame), across, cap)
	end
	local startCap = piece(isHorizontal and source.leftFrame or source.bottomFrame)
	local endCap = piece(isHorizontal and source.rightFrame or source.topFrame)
	local middle = piece(isHorizontal and source.middleFrame or source.middleVerticalFrame)
	local fill = piece(isHorizontal and source.fillFrame or source.fillVerticalFrame)
	view._handle = display.newImageRect(view, sheet, frameOf(sheetData, theme, source.handleFrame), handleWidth, handleHeight)
	-- A touch area as long as the track and as thick as the handle.
	local hitArea = isHorizontal and display.newRect(view, 0, 0, length, handleHeight)
		or display.newRect(view, 0, 0, handleWidth, length)
	hitArea.isVisible = false
	hitArea.isHitTestable = true
	hitArea:toBack()

	-- Positions along the track: from -length/2 (value 0) to length/2 (value 100); vertical
	-- values grow upwards.
	local function place(object, from, to)
		local size = math.max(to - from, 0)
		if isHorizontal then
			object.width = size
			object.x = (from + to) / 2
		else
			object.height = size
			object.y = -(from + to) / 2
		end
		object.isVisible = size > 0
	end
	place(startCap, -length / 2, -length / 2 + cap)
	place(endCap, length / 2 - cap, length / 2)
	place(middle, -length / 2 + cap, length / 2 - cap)

	function view:_show(value)
		self._value = value
		slider.value = value
		local at = -length / 2 + length * value / 100
		place(fill, -length / 2 + cap, math.max(at, -length / 2 + cap))
		if isHorizontal then
			self._handle.x = at
		else
			self._handle.y = -at
		end
	end

	local function valueAt(event)
		local x, y = view:contentToLocal(event.x, event.y)
		local along = isHorizontal and x or -y
		local value = math.floor((along + length / 2) / length * 100 + 0.5)
		return math.max(0, math.min(100, value))
	end

	function view:touch(event)
		local phase = event.phase
		event.target = self.parent
		if phase == "began" then
			self._isFocus = true
			display.getCurrentStage():setFocus(self, event.id)
		elseif not self._isFocus then
			return false
		end
		self:_show(valueAt(event))
		if phase == "ended" or phase == "cancelled" then
			self._isFocus = false
			display.getCurrentStage():setFocus(nil, event.id)
		end
		if self._listener then
			event.value = self._value
			self._listener(event)
		end
		return true
	end
	view:addEventListener("touch", view)

	function slider:setValue(value)
		if type(value) ~= "number" then
			error("ERROR: " .. widgetName .. ": setValue - value (number) expected, got " .. type(value), 2)
		end
		self._view:_show(math.max(0, math.min(100, value)))
	end

	view:_show(math.max(0, math.min(100, options.value or 50)))
	widget._calculatePosition(slider, options)
	return slider
end

return M
