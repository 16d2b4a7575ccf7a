-- widget_tabbar: a bar of tab buttons, each an icon (two files, or two frames of a sheet) and
-- a label, of which one is selected; a touch that ends on a tab selects it and calls its
-- onPress.

local widget = require("widget")

local M = {}
local widgetName = "widget.newTabBar"
local frameOf = widget._frame
local tabPadding = 8

function M.new(options)
	local theme = options.backgroundFile == nil and widget._themeEntry("tabBar", widgetName) or nil
	if options.backgroundFile == nil then
		widget._checkRequirements(options, theme, widgetName)
	end
	theme = theme or {}
	local source = options.sheet and options or theme
	local sheet = options.sheet or (theme.sheet and widget._themeSheet(theme))
	local sheetData = options.sheetData
	local buttons = options.buttons or options.tabButtons
	if type(buttons) ~= "table" or #buttons == 0 then
		error("ERROR: " .. widgetName .. ": buttons (a table of tab buttons) expected, got " .. type(buttons), 0)
	end
	local width = options.width or display.contentWidth
	local height = options.height or theme.height or 52
	local baseDir = options.baseDir or system.ResourceDirectory
	local labelColor = theme.labelColor or { default = { 0.5, 0.5, 0.5 }, over = { 0, 0.48, 1 } }

	options.widgetType = "tabBar"
	local tabBar = widget._new(options)
	local view = display.newGroup()
	tabBar:insert(view)
	tabBar._view = view

	-- Each tab is at least as wide as its icon or its label.
	local tabs = {}
	local needed = 0
	for i, button in ipairs(buttons) do
		local tab = display.newGroup()
		view:insert(tab)
		tab._button = button
		local iconWidth, iconHeight = button.width or 32, button.height or 32
		if button.defaultFile then
			tab._default = display.newImageRect(tab, button.defaultFile, baseDir, iconWidth, iconHeight)
			tab._over = display.newImageRect(tab, button.overFile or button.defaultFile, baseDir, iconWidth, iconHeight)
		elseif button.defaultFrame and options.sheet then
			tab._default = display.newImageRect(tab, options.sheet, frameOf(sheetData, nil, button.defaultFrame), iconWidth, iconHeight)
			tab._over = display.newImageRect(tab, options.sheet, frameOf(sheetData, nil, button.overFrame or button.defaultFrame), iconWidth, iconHeight)
		end
		local hasIcon = tab._default ~= nil
		local label = display.newText({ parent = tab, text = button.label or "", font = button.font or theme.font
			or native.systemFont, fontSize = button.size or theme.fontSize or 11 })
		tab._label = label
		tab._labelColor = button.labelColor or labelColor
		if hasIcon then
			tab._default.y = -height / 2 + 6 + iconHeight / 2
			tab._over.y = tab._default.y
			label.y = height / 2 - 6 - label.contentHeight / 2 + (button.labelYOffset or 0)
		else
			label.y = button.labelYOffset or 0
		end
		needed = needed + math.max(hasIcon and iconWidth or 0, label.contentWidth) + tabPadding
		tabs[i] = tab
	end
	if width < needed then
		error("ERROR: " .. widgetName .. ": width passed is too small to fit the tab items inside, you need a width of at least " .. needed, 0)
	end

	-- The background and the selected tab's highlight, behind the tabs.
	local background
	if options.backgroundFile then
		background = display.newImageRect(view, options.backgroundFile, baseDir, width, height)
	else
		background = display.newImageRect(view, sheet, frameOf(sheetData, theme, source.backgroundFrame),
			theme.backgroundFrameWidth or 12, height)
		background.width = width
	end
	local tabWidth = width / #tabs
	local highlight = display.newGroup()
	view:insert(highlight)
	local capWidth = options.tabSelectedFrameWidth or theme.tabSelectedFrameWidth or 10
	local capHeight = options.tabSelectedFrameHeight or theme.tabSelectedFrameHeight or height
	local leftCap, middle, rightCap
	if options.tabSelectedLeftFile and options.tabSelectedMiddleFile and options.tabSelectedRightFile then
		leftCap = display.newImageRect(highlight, options.tabSelectedLeftFile, baseDir, capWidth, capHeight)
		middle = display.newImageRect(highlight, options.tabSelectedMiddleFile, baseDir, capWidth, capHeight)
		rightCap = display.newImageRect(highlight, options.tabSelectedRightFile, baseDir, capWidth, capHeight)
	elseif sheet and source.tabSelectedLeftFrame then
		leftCap = display.newImageRect(highlight, sheet, frameOf(sheetData, theme, source.tabSelectedLeftFrame), capWidth, capHeight)
		middle = display.newImageRect(highlight, sheet, frameOf(sheetData, theme, source.tabSelectedMiddleFrame), capWidth, capHeight)
		rightCap = display.newImageRect(highlight, sheet, frameOf(sheetData, theme, source.tabSelectedRightFrame), capWidth, capHeight)
	end
	if leftCap then
		local inner = math.max(tabWidth - 2 * capWidth - 4, 0)
		leftCap.x = -inner / 2 - capWidth / 2
		middle.width = inner
		rightCap.x = inner / 2 + capWidth / 2
	end
	highlight:toBack()
	background:toBack()
	for i, tab in ipairs(tabs) do
		tab.x = -width / 2 + (i - 0.5) * tabWidth
		tab._index = i
	end

	function view:_select(index)
		for i, tab in ipairs(tabs) do
			local on = i == index
			if tab._default then
				tab._default.isVisible, tab._over.isVisible = not on, on
			end
			tab._label:setFillColor(unpack(widget._colour(on and tab._labelColor.over or tab._labelColor.default)))
		end
		highlight.x = tabs[index].x
		highlight.isVisible = true
		self._selected = index
	end

	for _, tab in ipairs(tabs) do
		local hit = display.newRect(tab, 0, 0, tabWidth, height)
		hit.isVisible = false
		hit.isHitTestable = true
		function tab:touch(event)
			local phase = event.phase
			if phase == "began" then
				self._isFocus = true
				display.getCurrentStage():setFocus(self, event.id)
			elseif self._isFocus and (phase == "ended" or phase == "cancelled") then
				self._isFocus = false
				display.getCurrentStage():setFocus(nil, event.id)
				if phase == "ended" and widget._isWithinBounds(self, event) then
					view:_select(self._index)
					event.target = self
					if self._button.onPress then
						self._button.onPress(event)
					end
				end
			end
			return true
		end
		tab:addEventListener("touch", tab)
	end

	function tabBar:setSelected(index, simulatePress)
		if type(index) ~= "number" or tabs[index] == nil then
			error("ERROR: " .. widgetName .. ": setSelected - a tab from 1 to " .. #tabs .. " expected, got " .. tostring(index), 2)
		end
		self._view:_select(index)
		local tab = tabs[index]
		if simulatePress and tab._button.onPress then
			tab._button.onPress({ name = "touch", phase = "ended", target = tab })
		end
	end

	local selected = 1
	for i, button in ipairs(buttons) do
		if button.selected then
			selected = i
		end
	end
	view:_select(selected)
	widget._calculatePosition(tabBar, options)
	return tabBar
end

return M
