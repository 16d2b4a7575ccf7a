-- widget: the ready-made interface controls. This core holds the current theme, the
-- construction functions the control modules share and the constructors; each control lives
-- in a module of its own, required on first use. Loading it also gives every group made
-- afterwards a removeSelf that removes the group's widgets first, so their timers, runtime
-- listeners and native fields go with them.

local widget = {
	version = "2.0",
	themeName = "default",
	theme = nil,
	mouseEventsEnabled = false,
}

local isLegacy = display.getDefault("graphicsCompatibility") == 1

-- Groups ----------------------------------------------------------------------------------

local function removeWidgetsIn(group)
	for i = group.numChildren, 1, -1 do
		local child = group[i]
		if child and child._isWidget then
			child:removeSelf()
		elseif child and child.numChildren ~= nil then
			removeWidgetsIn(child)
		end
	end
end

-- Gives a group a removeSelf that removes its widgets first.
local function removingWidgetsFirst(group)
	local ownRemoveSelf = group.removeSelf
	function group:removeSelf()
		removeWidgetsIn(self)
		return ownRemoveSelf(self)
	end
	return group
end

local newGroup = display.newGroup
function display.newGroup(...)
	return removingWidgetsFirst(newGroup(...))
end

-- Themes ----------------------------------------------------------------------------------

function widget.setTheme(themeModuleName)
	widget.theme = require(themeModuleName)
	widget.themeName = themeModuleName
end

function widget.setMouseEventsEnabled(enabled)
	widget.mouseEventsEnabled = enabled and true or false
end

function widget.isSeven()
	return widget.themeName == "widget_theme_ios7"
end

function widget.isHolo()
	return widget.themeName == "widget_theme_android_holo_light" or widget.themeName == "widget_theme_android_holo_dark"
end

-- Shared construction ---------------------------------------------------------------------

local function widgetRemoveSelf(self)
	if self._finalize then
		self:_finalize()
	end
	return self:_removeSelf()
end

local function loseFocus(self)
	if self._view and self._view._loseFocus then
		self._view:_loseFocus()
	end
end

local function makeWidget(object, options)
	object.id = options.id or "widget*"
	object.baseDir = options.baseDir or system.ResourceDirectory
	object._isWidget = true
	object._widgetType = options.widgetType
	object._removeSelf = object.removeSelf
	object.removeSelf = widgetRemoveSelf
	object._loseFocus = loseFocus
	if not isLegacy then
		object.anchorChildren = true
	end
	return object
end

function widget._new(options)
	return makeWidget(display.newGroup(), options)
end

function widget._newContainer(options)
	-- A scrolling widget's content may hold widgets of its own.
	return makeWidget(removingWidgetsFirst(display.newContainer(options.width, options.height)), options)
end

function widget._getFrameIndex(theme, name)
	if theme and theme.data and name then
		return require(theme.data):getFrameIndex(name)
	end
	return nil
end

-- A frame number from a number, or a name looked up in custom sheet data or the theme's.
function widget._frame(sheetData, theme, name)
	if type(name) == "number" then
		return name
	end
	if sheetData and name then
		return sheetData:getFrameIndex(name)
	end
	return widget._getFrameIndex(theme, name)
end

-- Each control asks here whether custom sheets or the theme give it what it draws from.
function widget._checkRequirements(options, theme, widgetName)
	if options.sheet or options.defaultFile or options.defaultFrame then
		return
	end
	local isShape = widgetName == "widget.newButton" and options.shape ~= nil
	if isShape then
		return
	end
	if theme == nil then
		if widget.theme == nil then
			error("ERROR: " .. widgetName .. ": Attempt to create a widget with no custom imageSheet data set and no theme set, if you want to use a theme, you must call widget.setTheme( theme )", 0)
		end
		error("ERROR: " .. widgetName .. ": Attempt to create a widget with no custom imageSheet set and no theme set, if you want to use a theme, you must call widget.setTheme( theme )", 0)
	end
	if theme.data == nil then
		error("ERROR: " .. widgetName .. ": theme data file expected, got nil", 0)
	end
	if theme.sheet == nil then
		error("ERROR: " .. widgetName .. ": Theme sheet expected, got nil", 0)
	end
end

-- The theme entry of a kind, or a warning when the theme lacks it.
function widget._themeEntry(kind, widgetName)
	local entry = widget.theme and widget.theme[kind]
	if entry == nil then
		print("WARNING: Either you haven't set a theme using widget.setTheme or the widget theme you are using does not support " .. widgetName)
	end
	return entry
end

-- The theme's image sheet, made once per sheet file.
local sheets = {}
function widget._themeSheet(theme)
	local key = theme.sheet .. "|" .. theme.data
	local sheet = sheets[key]
	if sheet == nil then
		sheet = graphics.newImageSheet(theme.sheet, system.ResourceDirectory, require(theme.data):getSheet())
		sheets[key] = sheet
	end
	return sheet
end

-- A size from the options or the theme, or the control's error.
function widget._required(value, widgetName, what)
	if value == nil then
		error("ERROR: " .. widgetName .. ": " .. what .. " expected, got nil", 0)
	end
	return value
end

function widget._calculatePosition(object, options)
	local width, height = object.contentWidth, object.contentHeight
	if options.x or options.y then
		object.x = options.x or 0
		object.y = options.y or 0
	elseif options.left or options.top then
		-- left and top place the widget's top-left corner, whatever its anchor.
		object.x = (options.left or 0) + width * (isLegacy and 0 or object.anchorX)
		object.y = (options.top or 0) + height * (isLegacy and 0 or object.anchorY)
	end
end

function widget._isWithinBounds(object, event)
	local bounds = object.contentBounds
	local x, y = event.x, event.y
	return x ~= nil and y ~= nil and x >= bounds.xMin and x <= bounds.xMax and y >= bounds.yMin and y <= bounds.yMax
end

function widget._convertColorToV1(colour)
	if type(colour) ~= "table" then
		return colour
	end
	local result = {}
	for i = 1, #colour do
		result[i] = colour[i] * 255
	end
	return result
end

-- A colour for setFillColor in the current graphics mode.
function widget._colour(colour)
	if isLegacy then
		return widget._convertColorToV1(colour)
	end
	return colour
end

function widget._fileExists(name, baseDir)
	local path = system.pathForFile(name, baseDir or system.ResourceDirectory)
	if path == nil then
		return false
	end
	local file = io.open(path, "r")
	if file then
		file:close()
		return true
	end
	return false
end

widget._isLegacy = isLegacy

-- Constructors ----------------------------------------------------------------------------

local constructors = {
	newButton = "widget_button",
	newSlider = "widget_slider",
	newSwitch = "widget_switch",
	newStepper = "widget_stepper",
	newSegmentedControl = "widget_segmentedControl",
	newTabBar = "widget_tabbar",
	newProgressView = "widget_progressView",
	newSpinner = "widget_spinner",
	newSearchField = "widget_searchField",
	newPickerWheel = "widget_pickerWheel",
	newScrollView = "widget_scrollview",
	newTableView = "widget_tableview",
}
for name, module in pairs(constructors) do
	widget[name] = function(options)
		return require(module).new(options or {})
	end
end

widget.setTheme(system.getInfo("platformName") == "Android" and "widget_theme_android_holo_light" or "widget_theme_ios7")

return widget
