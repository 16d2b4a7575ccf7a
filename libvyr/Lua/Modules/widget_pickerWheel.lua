-- widget_pickerWheel: columns of values that scroll past a selection band; each column is a
-- table view without lines whose padding lets its first and last rows reach the band. When a
-- column stops it snaps the nearest row into the band, and that row is the column's value.

local widget = require("widget")
local TableView = require("widget_tableview")

local M = {}
local widgetName = "widget.newPickerWheel"
local frameOf = widget._frame
local snapTime = 200
local pickerFriction = 0.92

function M.new(options)
	local theme = options.sheet == nil and widget._themeEntry("pickerWheel", widgetName) or nil
	widget._checkRequirements(options, theme, widgetName)
	theme = theme or {}
	local source = options.sheet and options or theme
	local sheet = options.sheet or widget._themeSheet(theme)
	local columns = options.columns
	if type(columns) ~= "table" or #columns == 0 then
		error("ERROR: " .. widgetName .. ": columns (a table of columns) expected, got " .. type(columns), 0)
	end
	local width = widget._required(options.width or theme.width, widgetName, "width")
	local height = widget._required(options.height or theme.height, widgetName, "height")
	local rowHeight = options.rowHeight or theme.rowHeight or 40
	local font = options.font or theme.font or native.systemFont
	local fontSize = options.fontSize or theme.fontSize or 20
	local fontColor = options.fontColor or theme.fontColor or { 0.6, 0.6, 0.6 }
	local fontColorSelected = options.fontColorSelected or theme.fontColorSelected or { 0, 0, 0 }
	local padding = (height - rowHeight) / 2

	options.widgetType = "pickerWheel"
	local picker = widget._new(options)
	local view = display.newGroup()
	picker:insert(view)
	picker._view = view
	view._onValueSelected = options.onValueSelected

	local background = display.newImageRect(view, sheet, frameOf(options.sheetData, theme, source.backgroundFrame),
		theme.backgroundFrameWidth or 8, height)
	background.width = width

	-- Column widths: those given, the rest share what is left.
	local given, open = 0, 0
	for _, column in ipairs(columns) do
		if column.width then
			given = given + column.width
		else
			open = open + 1
		end
	end
	local share = open > 0 and math.max(width - given, 0) / open or 0

	local wheels = {}
	local left = -width / 2
	for c, column in ipairs(columns) do
		local columnWidth = column.width or share
		local labels = column.labels or {}
		local align = column.align or "center"
		local wheel
		local function colourLabels()
			for i = 1, #labels do
				local row = wheel and wheel:getRowAtIndex(i)
				if row and row._label then
					row._label:setFillColor(unpack(widget._colour(i == wheel._selected and fontColorSelected or fontColor)))
				end
			end
		end
		local function nearestIndex()
			local offset = padding - wheel._view.y
			return math.max(1, math.min(#labels, math.floor(offset / rowHeight + 0.5) + 1))
		end
		local function select(index, time, notify)
			wheel._selected = index
			colourLabels()
			wheel:scrollToPosition({ y = padding - (index - 1) * rowHeight, time = time, onComplete = function()
				if notify and view._onValueSelected then
					view._onValueSelected({ name = "pickerWheel", column = c, row = index, target = picker })
				end
			end })
		end
		wheel = TableView.new({
			width = columnWidth,
			height = height,
			x = left + columnWidth / 2,
			y = 0,
			topPadding = padding,
			bottomPadding = padding,
			friction = pickerFriction,
			hideBackground = true,
			hideScrollBar = true,
			noLines = true,
			rowHeight = rowHeight,
			_isPicker = true,
			rowColor = { default = { 1, 1, 1, 0 }, over = { 1, 1, 1, 0 } },
			onRowRender = function(event)
				local row = event.row
				row._background.isVisible = false
				local label = display.newText({ parent = row, text = tostring(labels[row.index]), font = font,
					fontSize = fontSize })
				if align == "left" then
					label.anchorX, label.x = 0, 10
				elseif align == "right" then
					label.anchorX, label.x = 1, columnWidth - 10
				else
					label.x = columnWidth / 2
				end
				label.y = rowHeight / 2
				row._label = label
				label:setFillColor(unpack(widget._colour(row.index == wheel._selected and fontColorSelected or fontColor)))
			end,
			listener = function(event)
				if event.phase == "stopped" then
					select(nearestIndex(), snapTime, true)
				elseif event.phase == "ended" and wheel._view._velocity == 0 and not wheel._view._tween then
					select(nearestIndex(), snapTime, true)
				end
			end,
		})
		view:insert(wheel)
		for _ = 1, #labels do
			wheel:insertRow({ rowHeight = rowHeight, rowColor = { default = { 1, 1, 1, 0 }, over = { 1, 1, 1, 0 } } })
		end
		wheel._labels = labels
		wheel._select = select
		wheels[c] = wheel
		select(math.max(1, math.min(#labels, column.startIndex or 1)), 0, false)
		if c < #columns then
			local separator = display.newImageRect(view, sheet, frameOf(options.sheetData, theme, source.separatorFrame),
				theme.separatorFrameWidth or 2, height)
			separator.x = left + columnWidth
		end
		left = left + columnWidth
	end
	local overlay = display.newImageRect(view, sheet, frameOf(options.sheetData, theme, source.overlayFrame),
		theme.overlayFrameWidth or 8, height)
	overlay.width = width

	-- The selected value of each column: {value = label, index = row}.
	function picker:getValues()
		local values = {}
		for c, wheel in ipairs(wheels) do
			values[c] = { value = wheel._labels[wheel._selected], index = wheel._selected }
		end
		return values
	end

	local function checkColumn(column, method)
		if wheels[column] == nil then
			error("ERROR: " .. widgetName .. ": " .. method .. " - a column from 1 to " .. #wheels .. " expected, got "
				.. tostring(column), 3)
		end
	end

	function picker:selectValue(column, index)
		checkColumn(column, "selectValue")
		local wheel = wheels[column]
		wheel._select(math.max(1, math.min(#wheel._labels, index)), 0, false)
	end

	function picker:scrollToIndex(column, index, time)
		checkColumn(column, "scrollToIndex")
		local wheel = wheels[column]
		wheel._select(math.max(1, math.min(#wheel._labels, index)), time or snapTime, true)
	end

	widget._calculatePosition(picker, options)
	return picker
end

return M
