-- The widgets sample: every control of the widget library on three pages (controls, a long
-- table, a picker wheel and a scroll view), in any of the five themes, chosen at the top.
local widget = require("widget")

local W, H = display.contentWidth, display.contentHeight
local themes = {
	{ module = "widget_theme_ios7", label = "iOS 7", background = { 0.94, 0.94, 0.96 }, text = { 0.1, 0.1, 0.12 } },
	{ module = "widget_theme_ios", label = "iOS", background = { 0.86, 0.88, 0.91 }, text = { 0.1, 0.12, 0.18 } },
	{ module = "widget_theme_android", label = "Android", background = { 0.13, 0.13, 0.13 }, text = { 0.92, 0.92, 0.92 } },
	{ module = "widget_theme_android_holo_light", label = "Light", background = { 0.96, 0.96, 0.96 }, text = { 0.13, 0.13, 0.13 } },
	{ module = "widget_theme_android_holo_dark", label = "Dark", background = { 0.07, 0.07, 0.08 }, text = { 0.92, 0.92, 0.92 } },
}

local state = { theme = 1, page = 1 }
local launch = ...
local url = type(launch) == "table" and launch.url or ""
for i, theme in ipairs(themes) do
	if url:find("/theme/" .. theme.module .. "/", 1, true) or url:find("/theme/" .. theme.module .. "$") then
		state.theme = i
	end
end
state.page = tonumber(url:match("/page/(%d)")) or 1

local screen
local build

local function caption(parent, text, x, y, colour)
	local label = display.newText({ parent = parent, text = text, x = x, y = y, font = native.systemFont, fontSize = 13 })
	label.anchorX = 0
	label:setFillColor(unpack(colour))
	return label
end

local function controlsPage(parent, theme)
	local status = caption(parent, "Touch a control", 20, 92, theme.text)
	local button = widget.newButton({ x = W / 2, y = 130, label = "Button", onRelease = function()
		status.text = "Button released"
	end })
	parent:insert(button)

	caption(parent, "Switch", 20, 180, theme.text)
	parent:insert(widget.newSwitch({ x = 100, y = 180, initialSwitchState = true, onRelease = function(event)
		status.text = "Switch " .. (event.target.isOn and "on" or "off")
	end }))
	parent:insert(widget.newSwitch({ x = 170, y = 180, switchType = "checkbox", initialSwitchState = true }))
	parent:insert(widget.newSwitch({ x = 225, y = 180, switchType = "radio", initialSwitchState = true }))
	parent:insert(widget.newSwitch({ x = 270, y = 180, switchType = "radio" }))

	local progress = widget.newProgressView({ x = W / 2, y = 260, width = 280, isAnimated = true })
	parent:insert(progress)
	progress:setProgress(0.4)
	parent:insert(widget.newSlider({ x = W / 2, y = 225, width = 280, value = 40, listener = function(event)
		progress:setProgress(event.value / 100)
		status.text = "Slider " .. event.value
	end }))

	local spinner = widget.newSpinner({ x = 50, y = 305 })
	parent:insert(spinner)
	spinner:start()
	local count = caption(parent, "Value 3", 90, 305, theme.text)
	parent:insert(widget.newStepper({ x = 230, y = 305, initialValue = 3, minimumValue = 0, maximumValue = 10,
		onPress = function(event)
			count.text = "Value " .. event.value
		end }))

	parent:insert(widget.newSearchField({ x = W / 2, y = 350, width = 280, placeholder = "Search",
		listener = function(event)
			if event.phase == "editing" then
				status.text = "Search: " .. tostring(event.text)
			end
		end }))
end

local function tablePage(parent, theme)
	local status = caption(parent, "Scroll the table, touch a row", 20, 92, theme.text)
	local table = widget.newTableView({ left = 10, top = 105, width = W - 20, height = 300,
		onRowRender = function(event)
			local row = event.row
			local text = row.isCategory and ("Group " .. row.params.group) or ("Row " .. row.index)
			local label = display.newText({ parent = row, text = text, x = 16, y = row.contentHeight / 2,
				font = row.isCategory and native.systemFontBold or native.systemFont, fontSize = row.isCategory and 13 or 16 })
			label.anchorX = 0
			label:setFillColor(unpack(theme.text))
		end,
		onRowTouch = function(event)
			if event.phase == "release" then
				status.text = "Touched row " .. event.row.index
			end
		end })
	parent:insert(table)
	for i = 1, 200 do
		local isCategory = i % 20 == 1
		table:insertRow({ isCategory = isCategory, rowHeight = isCategory and 28 or 44,
			params = { group = math.floor(i / 20) + 1 } })
	end
end

local function pickerPage(parent, theme)
	local status = caption(parent, "Turn the wheels", 20, 92, theme.text)
	local days, months = {}, { "January", "February", "March", "April", "May", "June", "July", "August",
		"September", "October", "November", "December" }
	for d = 1, 31 do
		days[d] = d
	end
	local picker
	picker = widget.newPickerWheel({ x = W / 2, y = 105 + 111, columns = {
		{ labels = months, startIndex = 4, width = 170, align = "left" },
		{ labels = days, startIndex = 12, width = 60, align = "center" },
		{ labels = { 2026, 2027, 2028 }, startIndex = 2, width = 66 },
	}, onValueSelected = function()
		local v = picker:getValues()
		status.text = v[1].value .. " " .. v[2].value .. ", " .. v[3].value
	end })
	parent:insert(picker)

	local scroll = widget.newScrollView({ left = 10, top = 335, width = W - 20, height = 82,
		scrollWidth = 600, verticalScrollDisabled = true, backgroundColor = theme.background })
	parent:insert(scroll)
	for i = 1, 8 do
		local tile = display.newRoundedRect(20 + (i - 1) * 72 + 30, 41, 60, 60, 10)
		tile:setFillColor(0.2 + 0.1 * i, 0.5, 1 - 0.09 * i)
		scroll:insert(tile)
		local number = display.newText({ text = tostring(i), x = tile.x, y = tile.y, font = native.systemFontBold, fontSize = 20 })
		scroll:insert(number)
	end
end

local pages = { controlsPage, tablePage, pickerPage }

function build()
	if screen then
		screen:removeSelf()
	end
	local theme = themes[state.theme]
	widget.setTheme(theme.module)
	display.setDefault("background", unpack(theme.background))
	screen = display.newGroup()

	local labels = {}
	for i, t in ipairs(themes) do
		labels[i] = t.label
	end
	screen:insert(widget.newSegmentedControl({ x = W / 2, y = 40, segments = labels, segmentWidth = 60,
		defaultSegment = state.theme, onPress = function(event)
			state.theme = event.target.segmentNumber
			timer.performWithDelay(1, build)
		end }))

	local page = display.newGroup()
	screen:insert(page)
	pages[state.page](page, theme)

	local function go(n)
		return function()
			if state.page ~= n then
				state.page = n
				timer.performWithDelay(1, build)
			end
		end
	end
	screen:insert(widget.newTabBar({ left = 0, top = H - 52, width = W, buttons = {
		{ label = "Controls", onPress = go(1), selected = state.page == 1 },
		{ label = "Table", onPress = go(2), selected = state.page == 2 },
		{ label = "Picker", onPress = go(3), selected = state.page == 3 },
	} }))
end

build()
print("widgets sample: " .. themes[state.theme].module .. ", page " .. state.page)
