-- widget_button: a push button drawn from nine stretched theme parts, two frames or two
-- files of a sheet, or a plain shape, with a label. The widget group holds the view, whose
-- touch listener runs the button's touch algorithm.

local widget = require("widget")

local M = {}
local widgetName = "widget.newButton"

local nineParts = { "topLeft", "topMiddle", "topRight", "middleLeft", "middle", "middleRight", "bottomLeft",
	"bottomMiddle", "bottomRight" }

local frameOf = widget._frame

-- Nine images laid out into width x height: corners keep their size, edges and middle stretch.
local function newNineSlice(parent, sheet, frames, width, height)
	local images = {}
	for i, part in ipairs(nineParts) do
		images[part] = display.newImage(parent, sheet, frames[i])
	end
	local cornerW, cornerH = images.topLeft.width, images.topLeft.height
	local middleW, middleH = math.max(width - 2 * cornerW, 0), math.max(height - 2 * cornerH, 0)
	local columns = { { -width / 2 + cornerW / 2, cornerW }, { 0, middleW }, { width / 2 - cornerW / 2, cornerW } }
	local rows = { { -height / 2 + cornerH / 2, cornerH }, { 0, middleH }, { height / 2 - cornerH / 2, cornerH } }
	for i, part in ipairs(nineParts) do
		local column, row = columns[(i - 1) % 3 + 1], rows[math.floor((i - 1) / 3) + 1]
		local image = images[part]
		image.width, image.height = column[2], row[2]
		image.x, image.y = column[1], row[1]
		image.isVisible = column[2] > 0 and row[2] > 0
	end
	return images
end

local function setGroupVisible(images, visible)
	for _, image in pairs(images) do
		image.isVisible = visible and image.width > 0 and image.height > 0
	end
end

local function newShape(parent, options, width, height)
	local shape = string.lower(options.shape)
	local object
	if shape == "rect" or shape == "rectangle" then
		object = display.newRect(parent, 0, 0, width, height)
	elseif shape == "roundedrect" or shape == "roundedrectangle" then
		object = display.newRoundedRect(parent, 0, 0, width, height, options.cornerRadius or 10)
	elseif shape == "circle" then
		object = display.newCircle(parent, 0, 0, widget._required(options.radius, widgetName, "radius"))
	elseif shape == "polygon" then
		object = display.newPolygon(parent, 0, 0, widget._required(options.vertices, widgetName, "vertices"))
	else
		error("ERROR: " .. widgetName .. ": shape expected rect, roundedRect, circle or polygon, got " .. tostring(options.shape), 0)
	end
	object.strokeWidth = options.strokeWidth or 0
	return object
end

local function colourOf(colours, state)
	if type(colours) ~= "table" then
		return nil
	end
	return colours[state] or colours.default
end

local function applyColour(object, setter, colour)
	if object and colour then
		object[setter](object, unpack(widget._colour(colour)))
	end
end

local function createButton(button, options, theme)
	local view = display.newGroup()
	button:insert(view)
	button._view = view
	view._isEnabled = options.isEnabled ~= false
	view._onPress, view._onRelease, view._onEvent = options.onPress, options.onRelease, options.onEvent
	view._state = "default"

	local themeOptions = theme or {}
	local width = options.width or themeOptions.width
	local height = options.height or themeOptions.height
	local sheetData = options.sheet and options.sheetData
	local sheet = options.sheet

	if options.shape then
		width = width or (options.radius and options.radius * 2)
		height = height or (options.radius and options.radius * 2)
		local shape = newShape(view, options, width, height)
		view._shape = shape
		view._fillColor = options.fillColor
		view._strokeColor = options.strokeColor
	elseif options.defaultFile then
		widget._required(width, widgetName, "width")
		widget._required(height, widgetName, "height")
		local baseDir = options.baseDir or system.ResourceDirectory
		view._default = { display.newImageRect(view, options.defaultFile, baseDir, width, height) }
		view._over = { display.newImageRect(view, options.overFile or options.defaultFile, baseDir, width, height) }
	elseif options.defaultFrame and sheet then
		widget._required(width, widgetName, "width")
		widget._required(height, widgetName, "height")
		view._default = { display.newImageRect(view, sheet, frameOf(nil, nil, options.defaultFrame), width, height) }
		view._over = { display.newImageRect(view, sheet, frameOf(nil, nil, options.overFrame or options.defaultFrame), width, height) }
	else
		widget._required(width, widgetName, "width")
		widget._required(height, widgetName, "height")
		local source = sheet and options or themeOptions
		sheet = sheet or widget._themeSheet(themeOptions)
		local defaultFrames, overFrames = {}, {}
		for i, part in ipairs(nineParts) do
			defaultFrames[i] = frameOf(sheetData, themeOptions, source[part .. "Frame"])
			overFrames[i] = frameOf(sheetData, themeOptions, source[part .. "OverFrame"])
			if defaultFrames[i] == nil or overFrames[i] == nil then
				print("WARNING: Either you haven't set a theme using widget.setTheme or the widget theme you are using does not support " .. widgetName)
				error("ERROR: " .. widgetName .. ": " .. part .. "Frame expected, got nil", 0)
			end
		end
		view._default = newNineSlice(view, sheet, defaultFrames, width, height)
		view._over = newNineSlice(view, sheet, overFrames, width, height)
	end
	if view._over then
		setGroupVisible(view._over, false)
	end
	view._width, view._height = width, height

	-- The label.
	local labelColor = options.labelColor or themeOptions.labelColor or { default = { 0, 0, 0 }, over = { 0, 0, 0 } }
	view._labelColor = labelColor
	view._hasAlphaFade = (options.hasAlphaFade ~= nil and options.hasAlphaFade)
		or (options.hasAlphaFade == nil and themeOptions.alphaFade == true)
	view._fadeAllowed = options.labelColor == nil
	local textOptions = {
		parent = view,
		text = options.label or "",
		font = options.font or themeOptions.font or native.systemFont,
		fontSize = options.fontSize or themeOptions.fontSize or 14,
	}
	local emboss = options.emboss
	if emboss == nil then
		emboss = themeOptions.emboss
	end
	local label = emboss and display.newEmbossedText(textOptions) or display.newText(textOptions)
	local align = options.labelAlign or "center"
	local labelWidth = width or 0
	if align == "left" then
		label.anchorX = 0
		label.x = -labelWidth / 2 + 10
	elseif align == "right" then
		label.anchorX = 1
		label.x = labelWidth / 2 - 10
	end
	label.x = label.x + (options.labelXOffset or 0)
	label.y = options.labelYOffset or 0
	applyColour(label, "setFillColor", colourOf(labelColor, "default"))
	view._label = label
	view._hasLabel = options.label ~= nil and options.label ~= ""

	if view._shape then
		applyColour(view._shape, "setFillColor", colourOf(view._fillColor, "default") or { 1, 1, 1 })
		applyColour(view._shape, "setStrokeColor", colourOf(view._strokeColor, "default"))
	end

	-- One of "default" and "over"; the fade runs only when the theme or options ask for it and the
	-- label has no colours of its own.
	function view:_setState(state)
		self._state = state
		if self._default then
			setGroupVisible(self._default, state == "default")
			setGroupVisible(self._over, state == "over")
		end
		if self._shape then
			applyColour(self._shape, "setFillColor", colourOf(self._fillColor, state))
			applyColour(self._shape, "setStrokeColor", colourOf(self._strokeColor, state))
		end
		applyColour(self._label, "setFillColor", colourOf(self._labelColor, state))
		if self._hasAlphaFade and self._fadeAllowed then
			local target = self._hasLabel and self._label or self
			if self._fade then
				transition.cancel(self._fade)
			end
			self._fade = transition.to(target, { time = 50, alpha = state == "over" and 0.5 or 1 })
		end
	end

	function view:touch(event)
		if not self._isEnabled then
			return false
		end
		local phase = event.phase
		local owner = self.parent
		event.target = owner
		local counted = false
		local inside = widget._isWithinBounds(owner, event)
		if phase == "began" then
			counted = true
			self:_setState("over")
			if self._onPress and not self._onEvent then
				self._onPress(event)
			end
			self._isFocus = true
			display.getCurrentStage():setFocus(self, event.id)
		elseif self._isFocus then
			counted = true
			if phase == "moved" then
				if not inside then
					if self._state ~= "default" then
						self:_setState("default")
					end
				elseif self._state ~= "over" then
					self:_setState("over")
				end
			elseif phase == "ended" or phase == "cancelled" then
				if inside and self._onRelease and not self._onEvent then
					self._onRelease(event)
				end
				self:_setState("default")
				self._isFocus = false
				display.getCurrentStage():setFocus(nil, event.id)
			end
		end
		if counted and self._onEvent and not self._onPress and not self._onRelease then
			if phase == "ended" and not inside then
				event.phase = "cancelled"
			end
			self._onEvent(event)
		end
		return true
	end
	view:addEventListener("touch", view)

	function view:_loseFocus()
		if self._isFocus then
			self._isFocus = false
			self:_setState("default")
		end
	end

	-- Methods.
	function button:setLabel(text)
		self._view._label.text = text
		self._view._hasLabel = text ~= nil and text ~= ""
	end

	function button:getLabel()
		return self._view._label.text
	end

	function button:setEnabled(enabled)
		self._view._isEnabled = enabled and true or false
	end

	function button:setFillColor(...)
		local view = self._view
		if view._shape then
			local colour = { ... }
			view._fillColor = type(colour[1]) == "table" and colour[1] or { default = colour, over = colour }
			applyColour(view._shape, "setFillColor", colourOf(view._fillColor, view._state))
		end
	end

	function button:setStrokeColor(...)
		local view = self._view
		if view._shape then
			local colour = { ... }
			view._strokeColor = type(colour[1]) == "table" and colour[1] or { default = colour, over = colour }
			applyColour(view._shape, "setStrokeColor", colourOf(view._strokeColor, view._state))
		end
	end

	function button:_finalize()
		if self._view._fade then
			transition.cancel(self._view._fade)
		end
	end
end

function M.new(options)
	local theme = options.shape == nil and options.sheet == nil and options.defaultFile == nil
		and widget._themeEntry("button", widgetName) or nil
	widget._checkRequirements(options, theme, widgetName)
	options.widgetType = "button"
	local button = widget._new(options)
	createButton(button, options, theme)
	widget._calculatePosition(button, options)
	return button
end

return M
