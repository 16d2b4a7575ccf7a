-- widget_searchField: a rounded field with a magnifying glass, a native text field for the
-- typing and a cancel button that empties it. The listener hears the text field's
-- "userInput" events.

local widget = require("widget")

local M = {}
local widgetName = "widget.newSearchField"
local frameOf = widget._frame

function M.new(options)
	local theme = options.sheet == nil and widget._themeEntry("searchField", widgetName) or nil
	widget._checkRequirements(options, theme, widgetName)
	theme = theme or {}
	local source = options.sheet and options or theme
	local sheet = options.sheet or widget._themeSheet(theme)
	local sheetData = options.sheetData
	local width = widget._required(options.width or theme.width, widgetName, "width")
	local edgeWidth = widget._required(options.edgeWidth or theme.edgeWidth, widgetName, "edgeWidth")
	local height = widget._required(options.edgeHeight or theme.edgeHeight, widgetName, "edgeHeight")
	local glassWidth = options.magnifyingGlassFrameWidth or theme.magnifyingGlassFrameWidth or 14
	local glassHeight = options.magnifyingGlassFrameHeight or theme.magnifyingGlassFrameHeight or 14
	local cancelWidth = options.cancelFrameWidth or theme.cancelFrameWidth or 14
	local cancelHeight = options.cancelFrameHeight or theme.cancelFrameHeight or 14

	options.widgetType = "searchField"
	local field = widget._new(options)
	local view = display.newGroup()
	field:insert(view)
	field._view = view

	local function image(frame, w, h)
		return display.newImageRect(view, sheet, frameOf(sheetData, theme, frame), w, h)
	end
	local leftEdge = image(source.leftFrame, edgeWidth, height)
	local middle = image(source.middleFrame, edgeWidth, height)
	local rightEdge = image(source.rightFrame, edgeWidth, height)
	leftEdge.x = -width / 2 + edgeWidth / 2
	rightEdge.x = width / 2 - edgeWidth / 2
	middle.width = math.max(width - 2 * edgeWidth, 0)
	local glass = image(source.magnifyingGlassFrame, glassWidth, glassHeight)
	glass.x = -width / 2 + 8 + glassWidth / 2
	local cancel = image(source.cancelFrame, cancelWidth, cancelHeight)
	cancel.x = width / 2 - 8 - cancelWidth / 2
	cancel.isVisible = false
	cancel.isHitTestable = true

	-- The text field between the glass and the cancel button, placed in content coordinates
	-- once the widget has its position, as native objects live outside the display's groups.
	local fieldLeft = glass.x + glassWidth / 2 + 6
	local fieldRight = cancel.x - cancelWidth / 2 - 6
	local textField = native.newTextField(0, 0, math.max(fieldRight - fieldLeft, 1), height - 8)
	textField.hasBackground = false
	textField.placeholder = options.placeholder
	if theme.textColor then
		textField:setTextColor(unpack(widget._colour(theme.textColor)))
	end
	view._textField = textField
	view._listener = options.listener
	field.textField = textField

	function textField:userInput(event)
		cancel.isVisible = (self.text or "") ~= ""
		event.target = self
		if view._listener then
			view._listener(event)
		end
	end
	textField:addEventListener("userInput", textField)

	function cancel:touch(event)
		if event.phase == "ended" then
			textField.text = ""
			self.isVisible = false
			if view._listener then
				view._listener({ name = "userInput", phase = "editing", text = "", target = textField })
			end
		end
		return true
	end
	cancel:addEventListener("touch", cancel)

	function view:_place()
		local x, y = self:localToContent((fieldLeft + fieldRight) / 2, 0)
		textField.x, textField.y = x, y
	end

	function view:enterFrame()
		self:_place()
	end
	Runtime:addEventListener("enterFrame", view)

	function field:_finalize()
		Runtime:removeEventListener("enterFrame", self._view)
		self._view._textField:removeSelf()
	end

	widget._calculatePosition(field, options)
	view:_place()
	return field
end

return M
