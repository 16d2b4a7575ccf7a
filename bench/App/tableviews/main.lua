-- Table views of 100 and 10,000 rows, taking turns in one run: each is built, then flung up and
-- down through 600 frames with momentum; wall-clock time of the building (the widget and its
-- row records), of the first frame (which makes the display objects of the rows in view) and of
-- the frames.
local widget = require("widget")
local socket = require("socket")

local sizes = { 100, 10000 }
local rounds = 3
local framesPerRun = 600
local results = { [100] = { build = {}, first = {}, frame = {} }, [10000] = { build = {}, first = {}, frame = {} } }

local runs = {}
for _ = 1, rounds do
	for _, size in ipairs(sizes) do
		runs[#runs + 1] = size
	end
end

local current, tableView, frame, started, lastTime
local function fling(direction)
	local area = tableView._corner
	local y = direction < 0 and 400 or 100
	local function touch(phase)
		area:dispatchEvent({ name = "touch", phase = phase, x = 160, y = y, id = 1, time = lastTime, target = area })
	end
	touch("began")
	tableView._view._timeHeld = lastTime
	for _ = 1, 3 do
		y = y + direction * 80
		touch("moved")
	end
	touch("ended")
end

local function startRun()
	local size = runs[current]
	local t0 = socket.gettime()
	tableView = widget.newTableView({ left = 10, top = 10, width = 300, height = 460,
		onRowRender = function(event)
			local row = event.row
			display.newText({ parent = row, text = "Row " .. row.index, x = 60, y = row.contentHeight / 2, fontSize = 16 })
		end })
	for i = 1, size do
		tableView:insertRow({ rowHeight = 44, isCategory = i % 50 == 1 })
	end
	results[size].build[#results[size].build + 1] = socket.gettime() - t0
	frame = 0
	started = socket.gettime()
end

Runtime:addEventListener("enterFrame", function(event)
	lastTime = event.time
	if current == nil then
		current = 1
		startRun()
		return
	end
	frame = frame + 1
	if frame == 1 then
		local size = runs[current]
		results[size].first[#results[size].first + 1] = socket.gettime() - started
		started = socket.gettime()
	end
	if frame % 60 == 1 then
		fling((math.floor(frame / 60) % 2 == 0) and -1 or 1)
	end
	if frame == framesPerRun then
		local size = runs[current]
		results[size].frame[#results[size].frame + 1] = (socket.gettime() - started) / (framesPerRun - 1)
		tableView:removeSelf()
		current = current + 1
		if current > #runs then
			local function median(list)
				table.sort(list)
				return list[math.floor((#list + 1) / 2)]
			end
			local b1, b2 = median(results[100].build), median(results[10000].build)
			local s1, s2 = median(results[100].first), median(results[10000].first)
			local f1, f2 = median(results[100].frame), median(results[10000].frame)
			for _, line in ipairs({ { 100, b1, s1, f1 }, { 10000, b2, s2, f2 } }) do
				print(string.format("%d rows: built in %.2f ms (%.2f us a row), first frame %.2f ms, %.3f ms per frame",
					line[1], line[2] * 1000, line[2] / line[1] * 1e6, line[3] * 1000, line[4] * 1000))
			end
			print(string.format("ratio 10000/100 (%d rounds, medians): a row built %.2f, first frame %.2f, per frame %.2f",
				rounds, (b2 / 10000) / (b1 / 100), s2 / s1, f2 / f1))
			os.exit(0)
		end
		startRun()
	end
end)
