-- widget_segmentedControl: a row of labelled segments of which one is selected; a touch that
-- ends on a segment selects it.

local widget = require("widget")

local M = {}
local widgetName = "widget.newSegmentedControl"
local frameOf = widget._frame

function M.new(options)
	local theme = options.sheet == nil and widget._themeEntry("segmentedControl", widgetName) or nil
	widget._checkRequirements(options, theme, widgetName)
	theme = theme or {}
	local source = options.sheet and options or theme
	local sheet = options.sheet or widget._themeSheet(theme)
	local sheetData = options.sheetData
	local segments = options.segments or { "One", "Two" }
	if type(segments) ~= "table" or #segments == 0 then
		error("ERROR: " .. widgetName .. ": segments (a table of labels) expected, got " .. type(options.segments), 0)
	end
	local capWidth = widget._required(options.segmentFrameWidth or options.width or theme.width, widgetName, "width")
	local height = widget._required(options.segmentFrameHeight or options.height or theme.height, widgetName, "height")
	local dividerWidth = options.dividerFrameWidth or theme.dividerFrameWidth or 1
	local segmentWidth = options.segmentWidth or 50
	local count = #segments
	local total = segmentWidth * count
	local labelColor = options.labelColor or theme.labelColor or { default = { 0, 0, 0 }, over = { 1, 1, 1 } }

	options.widgetType = "segmentedControl"
	local control = widget._new(options)
	local view = display.newGroup()
	control:insert(view)
	control._view = view
	view._onPress = options.onPress

	local function image(frame, w)
		local object = display.newImageRect(view, sheet, frameOf(sheetData, theme, frame), capWidth, height)
		object.width = math.max(w, 0)
		object.isVisible = w > 0
		return object
	end
	-- The strip: two ends and a stretched middle.
	local left = -total / 2
	local strip = { image(source.leftSegmentFrame, capWidth), image(source.middleSegmentFrame, total - 2 * capWidth),
		image(source.rightSegmentFrame, capWidth) }
	strip[1].x = left + capWidth / 2
	strip[2].x = 0
	strip[3].x = -left - capWidth / 2
	-- The selection: its own ends where it touches the strip's ends.
	local selection = { image(source.leftSegmentSelectedFrame, capWidth), image(source.middleSegmentSelectedFrame, 0),
		image(source.rightSegmentSelectedFrame, capWidth) }
	for i = 1, count - 1 do
		local divider = display.newImageRect(view, sheet, frameOf(sheetData, theme, source.dividerFrame), dividerWidth, height)
		divider.x = left + i * segmentWidth
	end
	local labels = {}
	for i, text in ipairs(segments) do
		local label = display.newText({ parent = view, text = tostring(text), font = options.labelFont or theme.labelFont
			or native.systemFont, fontSize = options.labelSize or theme.labelSize or 13 })
		label.x = left + (i - 0.5) * segmentWidth + (options.labelXOffset or 0)
		label.y = options.labelYOffset or 0
		labels[i] = label
	end

	function view:_select(index)
		local from, to = left + (index - 1) * segmentWidth, left + index * segmentWidth
		local first, last = index == 1, index == count
		selection[1].isVisible, selection[3].isVisible = first, last
		selection[1].x = left + capWidth / 2
		selection[3].x = -left - capWidth / 2
		local middleFrom = first and from + capWidth or from
		local middleTo = last and to - capWidth or to
		selection[2].width = math.max(middleTo - middleFrom, 0)
		selection[2].x = (middleFrom + middleTo) / 2
		selection[2].isVisible = middleTo > middleFrom
		for i, label in ipairs(labels) do
			label:setFillColor(unpack(widget._colour(i == index and labelColor.over or labelColor.default)))
		end
		self._index = index
		control.segmentNumber = index
		control.segmentLabel = segments[index]
	end

	function view:touch(event)
		local phase = event.phase
		event.target = control
		if phase == "began" then
			self._isFocus = true
			display.getCurrentStage():setFocus(self, event.id)
		elseif self._isFocus and (phase == "ended" or phase == "cancelled") then
			self._isFocus = false
			display.getCurrentStage():setFocus(nil, event.id)
			if phase == "ended" and widget._isWithinBounds(control, event) then
				local x = self:contentToLocal(event.x, event.y)
				local index = math.max(1, math.min(count, math.floor((x - left) / segmentWidth) + 1))
				self:_select(index)
				if self._onPress then
					self._onPress(event)
				end
			end
		end
		return true
	end
	view:addEventListener("touch", view)

	function control:setActiveSegment(index)
		if type(index) ~= "number" or index < 1 or index > count then
			error("ERROR: " .. widgetName .. ": setActiveSegment - a segment number from 1 to " .. count .. " expected, got "
				.. tostring(index), 2)
		end
		self._view:_select(math.floor(index))
	end

	function control:getActiveSegment()
		return self._view._index
	end

	view:_select(math.max(1, math.min(count, options.defaultSegment or 1)))
	widget._calculatePosition(control, options)
	return control
end

return M
