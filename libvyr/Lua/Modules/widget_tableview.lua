-- widget_tableview: a scrolling list of rows drawn by the game's onRowRender. Rows are kept as
-- records (height, top, colours, params); only the rows in view, plus a margin, exist as
-- display objects: each frame the ones that left the window are removed and the ones that
-- entered it rendered, so a long table costs what a short one does. Category rows are coloured
-- apart and the current one stays pinned at the top while its rows pass under it.

local widget = require("widget")
local Momentum = require("widget_momentumScrolling")
local ScrollView = require("widget_scrollview")

local M = {}
local widgetName = "widget.newTableView"
local defaultRowHeight = 40
local swipeDistance = 30

-- The index of the first row whose bottom lies below y (rows are sorted by top).
local function firstRowBelow(rows, y)
	local low, high = 1, #rows
	while low < high do
		local middle = math.floor((low + high) / 2)
		local row = rows[middle]
		if row._top + row._height <= y then
			low = middle + 1
		else
			high = middle
		end
	end
	return low
end

function M.new(options)
	local theme = widget.theme and widget.theme.tableView or {}
	options.widgetName = widgetName
	options.backgroundColor = options.backgroundColor or theme.backgroundColor
	local tableView, view = ScrollView._newScrolling(options, "tableView")
	view._isHorizontalScrollingDisabled = true
	view._friction = options.friction or 0.972
	view._isPicker = options._isPicker == true
	view._scrollWidth = view._width
	view._scrollHeight = 0
	local width = view._width
	local rows = {}
	local categories = {}
	local rendered = {} -- index -> row object
	local firstShown, lastShown = 1, 0
	local dirty = true
	local scrollBarDirty = true
	local margin = math.max(defaultRowHeight, view._height * 0.25)
	local onRowRender, onRowTouch, onRowUpdate = options.onRowRender, options.onRowTouch, options.onRowUpdate
	local rowTouchDelay = options.rowTouchDelay or 110
	local noLines = options.noLines == true
	local themeRowColor = theme.rowColor or { default = { 1, 1, 1 }, over = { 0.85, 0.85, 0.85 } }
	local themeLineColor = theme.lineColor or { 0.8, 0.8, 0.8 }
	local themeCategoryColor = theme.categoryColor or { 0.9, 0.9, 0.92 }
	local header -- the pinned category
	local windowBottom = math.huge -- the content y below which no row is drawn

	local function setTop(from)
		local top = from > 1 and rows[from - 1]._top + rows[from - 1]._height or 0
		for i = from, #rows do
			local row = rows[i]
			row.index = i
			row._top = top
			top = top + row._height
		end
		view._scrollHeight = top
		categories = {}
		for i = 1, #rows do
			if rows[i].isCategory then
				categories[#categories + 1] = i
			end
		end
		scrollBarDirty = true
	end

	-- Records hold only what a row was given; the theme fills in the rest when it is drawn.
	local function colourRow(object, state)
		local record = object._record
		local colour
		if record.isCategory and record.rowColor == nil then
			colour = record.categoryColor or themeCategoryColor
		else
			local colours = record.rowColor or themeRowColor
			colour = colours[state] or colours.default
		end
		object._background:setFillColor(unpack(widget._colour(colour)))
	end

	-- A row's display object: a group at the row's top with its background and line, filled
	-- by the game's onRowRender.
	local function renderRow(record, parent, y)
		local object = display.newGroup()
		parent:insert(object)
		object.y = y
		object._record = record
		record.params = record.params or {}
		object.index, object.id, object.params, object.isCategory = record.index, record.id, record.params,
			record.isCategory == true
		local background = display.newRect(object, width / 2, record._height / 2, width, record._height)
		object._background = background
		colourRow(object, "default")
		if not noLines then
			local line = display.newRect(object, width / 2, record._height - 0.5, width, 1)
			line:setFillColor(unpack(widget._colour(record.lineColor or themeLineColor)))
		end
		if onRowRender then
			onRowRender({ name = "rowRender", row = object, target = tableView })
		end
		return object
	end

	local function unrender(index)
		local object = rendered[index]
		if object then
			rendered[index] = nil
			object:removeSelf()
		end
	end

	local function unrenderAll()
		for index in pairs(rendered) do
			unrender(index)
		end
		firstShown, lastShown = 1, 0
		dirty = true
	end

	local function updateHeader(top)
		local current
		if #categories > 0 and top > 0 then
			local low, high = 1, #categories
			while low <= high do
				local middle = math.floor((low + high) / 2)
				if rows[categories[middle]]._top <= top then
					current = categories[middle]
					low = middle + 1
				else
					high = middle - 1
				end
			end
		end
		if header and header._record ~= rows[current or 0] then
			header:removeSelf()
			header = nil
		end
		if current and not header then
			header = renderRow(rows[current], tableView._corner, 0)
		end
	end

	-- Keeps exactly the rows between the view's top and bottom, each widened by the margin.
	local function updateRows()
		local top = -(view.y - view._topPadding)
		local from, to = top - margin, top + view._height + margin
		local first = #rows > 0 and firstRowBelow(rows, from) or 1
		local last = first - 1
		while last < #rows and rows[last + 1]._top < to do
			last = last + 1
		end
		for index = firstShown, lastShown do
			if index < first or index > last then
				unrender(index)
			end
		end
		for index = first, last do
			if not rendered[index] then
				rendered[index] = renderRow(rows[index], view, rows[index]._top)
			end
		end
		firstShown, lastShown = first, last
		windowBottom = to
		updateHeader(top)
		view._renderedTop = view.y
	end

	function view:_onFrame()
		if scrollBarDirty then
			scrollBarDirty = false
			if not view._isPicker then
				Momentum:createScrollBar(view, {})
			end
		end
		if dirty or self._renderedTop ~= self.y then
			dirty = false
			updateRows()
		end
	end

	-- Row touches: "press" after rowTouchDelay ms without scrolling, then "release"; a scroll
	-- after the press "cancelled"; a quick sideways stroke "swipeLeft" or "swipeRight".
	local touched
	local function rowEvent(phase, object)
		if onRowTouch and object then
			onRowTouch({ name = "rowTouch", phase = phase, row = object, target = object })
		end
	end
	local function press()
		if touched and not touched.pressed and rendered[touched.index] then
			touched.pressed = true
			colourRow(rendered[touched.index], "over")
			rowEvent("press", rendered[touched.index])
		end
	end
	local function endTouch(phase)
		if touched.timer then
			timer.cancel(touched.timer)
		end
		local object = rendered[touched.index]
		if object then
			colourRow(object, "default")
			rowEvent(phase, object)
		end
		touched = nil
	end

	function view:_onTouch(event)
		local phase = event.phase
		if phase == "began" then
			local _, y = self:contentToLocal(event.x, event.y)
			local index = #rows > 0 and firstRowBelow(rows, y) or nil
			if index and rows[index]._top <= y and y < rows[index]._top + rows[index]._height then
				touched = { index = index, x = event.x, y = event.y }
				if rowTouchDelay <= 0 then
					press()
				else
					touched.timer = timer.performWithDelay(rowTouchDelay, press)
				end
			end
		elseif touched and phase == "moved" then
			if self._moveDirection ~= nil then
				if touched.pressed then
					endTouch("cancelled")
				else
					if touched.timer then
						timer.cancel(touched.timer)
					end
					touched = nil
				end
			end
		elseif touched and (phase == "ended" or phase == "cancelled") then
			local dx, dy = event.x - touched.x, event.y - touched.y
			if phase == "cancelled" then
				endTouch("cancelled")
			elseif math.abs(dx) > swipeDistance and math.abs(dx) > 2 * math.abs(dy) then
				endTouch(dx < 0 and "swipeLeft" or "swipeRight")
			else
				press()
				endTouch("release")
			end
		end
		if self._listener and (phase == "began" or phase == "moved" or phase == "ended") then
			event.target = tableView
			self._listener(event)
		end
	end

	-- Methods ---------------------------------------------------------------------------

	function tableView:insertRow(params)
		params = params or {}
		local rowColor = params.rowColor
		if rowColor and rowColor.default == nil then
			rowColor = { default = rowColor, over = rowColor }
		end
		local record = {
			id = params.id,
			params = params.params,
			isCategory = params.isCategory == true or nil,
			_height = params.rowHeight or options.rowHeight or defaultRowHeight,
			rowColor = rowColor,
			lineColor = params.lineColor,
			categoryColor = params.categoryColor,
		}
		local last = rows[#rows]
		record._top = last and last._top + last._height or 0
		record.index = #rows + 1
		rows[record.index] = record
		view._scrollHeight = record._top + record._height
		if record.isCategory then
			categories[#categories + 1] = record.index
		end
		scrollBarDirty = true
		if record._top < windowBottom then
			dirty = true
		end
	end

	local function checkIndex(index, method)
		if type(index) ~= "number" or rows[index] == nil then
			error("ERROR: " .. widgetName .. ": " .. method .. " - a row index from 1 to " .. #rows .. " expected, got "
				.. tostring(index), 3)
		end
	end

	function tableView:deleteRow(index)
		checkIndex(index, "deleteRow")
		unrenderAll()
		table.remove(rows, index)
		setTop(index)
	end

	function tableView:deleteRows(indices)
		if type(indices) ~= "table" then
			error("ERROR: " .. widgetName .. ": deleteRows - a table of row indices expected, got " .. type(indices), 2)
		end
		local sorted = {}
		for _, index in ipairs(indices) do
			checkIndex(index, "deleteRows")
			sorted[#sorted + 1] = index
		end
		table.sort(sorted, function(a, b)
			return a > b
		end)
		unrenderAll()
		local previous
		for _, index in ipairs(sorted) do
			if index ~= previous then
				table.remove(rows, index)
			end
			previous = index
		end
		setTop(1)
	end

	function tableView:deleteAllRows()
		unrenderAll()
		rows = {}
		setTop(1)
		view.y = view._topPadding
	end

	function tableView:reloadData()
		unrenderAll()
		updateRows()
		if onRowUpdate then
			for index = firstShown, lastShown do
				onRowUpdate({ name = "rowUpdate", row = rendered[index], target = tableView })
			end
		end
	end

	function tableView:getNumRows()
		return #rows
	end

	function tableView:getRowAtIndex(index)
		return rendered[index]
	end

	function tableView:setRowColor(index, colour)
		checkIndex(index, "setRowColor")
		local record = rows[index]
		record.rowColor = colour.default and colour or { default = colour, over = colour }
		if rendered[index] then
			colourRow(rendered[index], "default")
			if onRowUpdate then
				onRowUpdate({ name = "rowUpdate", row = rendered[index], target = tableView })
			end
		end
	end

	-- The offset that shows content y at the view's top, kept within the limits.
	local function clampedOffset(y)
		Momentum:_computeLimits(view)
		local offset = view._topPadding - y
		if view._upperLimit and offset < view._upperLimit then
			offset = view._upperLimit
		end
		return math.min(offset, view._bottomLimit)
	end

	function tableView:scrollToY(params)
		params = params or {}
		self:scrollToPosition({ y = params.y, time = params.time, onComplete = params.onComplete })
	end

	function tableView:scrollToIndex(index, time, onComplete)
		checkIndex(index, "scrollToIndex")
		self:scrollToPosition({ y = clampedOffset(rows[index]._top), time = time, onComplete = onComplete })
	end

	function tableView:_rowTop(index)
		return rows[index] and rows[index]._top
	end

	local baseFinalize = tableView._finalize
	function tableView:_finalize()
		if touched and touched.timer then
			timer.cancel(touched.timer)
		end
		baseFinalize(self)
	end

	widget._calculatePosition(tableView, options)
	return tableView
end

return M
