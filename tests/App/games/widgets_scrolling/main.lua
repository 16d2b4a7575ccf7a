-- Momentum scrolling (the direction lock, rubber-banding, velocity, decay, limits and their
-- events), table views that keep only the rows in view, and a picker wheel after a fling;
-- synthetic touches on the counted run's frame clock (1000/30 ms a frame). The run fails at
-- the first failed check.
local widget = require("widget")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local now = 0
local function touch(object, phase, x, y)
	return object:dispatchEvent({ name = "touch", phase = phase, x = x, y = y, id = "finger", time = now, target = object })
end

local steps, current = {}, 1
local function step(f)
	steps[#steps + 1] = f
end
local function waitFor(condition, what, frames)
	local left = frames or 400
	step(function()
		left = left - 1
		check(left > 0, "waited too long for " .. what)
		return condition()
	end)
end
Runtime:addEventListener("enterFrame", function(event)
	now = event.time
	local f = steps[current]
	if f and f() ~= false then
		current = current + 1
		if current > #steps then
			print("widgets scrolling checks passed")
		end
	end
end)

-- A scroll view of 300 x 200 at 10, 100 with 1000 points of content.
local events = {}
local scroll = widget.newScrollView({ left = 10, top = 100, width = 300, height = 200, scrollHeight = 1000,
	scrollWidth = 600, listener = function(event)
		if event.limitReached then
			events[#events + 1] = "limit " .. event.direction
		elseif event.phase == "stopped" then
			events[#events + 1] = "stopped"
		end
	end })
local area, view = scroll._corner, scroll._view
local function eventText()
	local text = table.concat(events, ", ")
	events = {}
	return text
end

-- The direction lock: nothing moves until the touch has gone more than 12 points.
step(function()
	touch(area, "began", 160, 250)
	touch(area, "moved", 160, 238)
	check(view.y == 0 and view._moveDirection == nil, "12 points: no direction yet")
	touch(area, "moved", 160, 237)
	check(view._moveDirection == "vertical" and view.y == -13, "13 points: vertical, moved from the start: " .. view.y)
	touch(area, "moved", 175, 230)
	check(view.x == 0 and view.y == -20, "locked to vertical")
	touch(area, "ended", 175, 230)
end)
waitFor(function()
	return view._velocity == 0 and not view._updateRuntime
end, "the small drag to stop")
step(function()
	eventText()
	-- Horizontal when the sideways distance is the larger.
	touch(area, "began", 160, 250)
	touch(area, "moved", 145, 248)
	check(view._moveDirection == "horizontal" and view.x == -15 and view.y == -20, "horizontal lock: " .. view.x)
	touch(area, "ended", 145, 248)
	scroll:scrollToPosition({ x = 0, y = 0, time = 0 })
end)
waitFor(function()
	return not view._updateRuntime and not view._tween
end, "the sideways drag to stop")

-- Past the top limit the view follows at half pace and settles back in 400 ms.
step(function()
	eventText()
	touch(area, "began", 160, 150)
	touch(area, "moved", 160, 170)
	check(view.y == 20, "a pull down moves first by the full delta: " .. view.y)
	touch(area, "moved", 160, 190)
	check(view.y == 30, "beyond the limit by half: " .. view.y)
	touch(area, "ended", 160, 190)
	check(view._tween ~= nil, "the release settles with a tween")
	view._settleStart = now
end)
waitFor(function()
	return view._tween == nil
end, "the settle")
step(function()
	check(view.y == 0, "settled on the limit")
	check(now - view._settleStart >= 400 - 1000 / 30 and now - view._settleStart <= 400 + 2000 / 30, "in about 400 ms")
	check(eventText() == "stopped", "the settle ends with stopped")
end)

-- A slow flick: momentum carries the view on, friction slows it, "stopped" at the end.
local trail
step(function()
	touch(area, "began", 160, 280)
	view._timeHeld = now
	trail = { y = 280 }
end)
for _ = 1, 4 do
	step(function()
		trail.y = trail.y - 6
		touch(area, "moved", 160, trail.y)
	end)
end
step(function()
	touch(area, "ended", 160, trail.y)
	trail.released = view.y
	trail.velocity = scroll:getVelocity()
	check(trail.velocity < 0, "moving up at the release: " .. trail.velocity)
end)
-- The release's own frame decays the velocity once with no time passed; the next moves the view.
step(function()
	return true
end)
step(function()
	local velocity = scroll:getVelocity()
	check(view.y < trail.released, "momentum carries on")
	check(math.abs(velocity - trail.velocity * 0.972 * 0.972) < 1e-9, "slowed by the friction factor each frame")
end)
waitFor(function()
	return not view._updateRuntime
end, "the flick to stop")
step(function()
	check(scroll:getVelocity() == 0, "velocity 0 at the end")
	check(eventText() == "stopped", "the flick ends with stopped alone")
	trail.stoppedAt = view.y
end)
step(function()
	check(view.y == trail.stoppedAt, "still after the stop")
end)

-- A fast fling: velocity clamped to maxVelocity, the top limit reached and heard, a settle.
step(function()
	touch(area, "began", 160, 290)
	view._timeHeld = now
	trail = { y = 290 }
end)
for _ = 1, 3 do
	step(function()
		trail.y = trail.y - 90
		touch(area, "moved", 160, trail.y)
		check(math.abs(scroll:getVelocity()) <= 2, "clamped to maxVelocity")
	end)
end
step(function()
	check(scroll:getVelocity() == -2, "tracked at the clamp: " .. scroll:getVelocity())
	touch(area, "ended", 160, trail.y)
end)
waitFor(function()
	return #events > 0 and events[1] == "limit up"
end, "the top limit")
waitFor(function()
	return view._tween == nil
end, "the settle at the bottom of the content")
step(function()
	check(view.y == -800, "settled on the upper limit: " .. view.y)
	check(eventText() == "limit up, stopped", "limit then stopped")
end)

-- A touch held past the stop threshold leaves no momentum.
step(function()
	touch(area, "began", 160, 200)
	view._timeHeld = now
	touch(area, "moved", 160, 220)
	touch(area, "moved", 160, 240)
	trail = { since = now }
end)
waitFor(function()
	return now - trail.since > 300
end, "the hold")
step(function()
	touch(area, "ended", 160, 240)
	check(scroll:getVelocity() == 0, "no momentum after a long hold")
	scroll:removeSelf()
end)

-- A table view of 10,000 rows keeps only the rows in view, plus the margin, as objects.
local rendered, touches = 0, {}
local tableView = widget.newTableView({ left = 10, top = 60, width = 300, height = 320,
	onRowRender = function(event)
		rendered = rendered + 1
		display.newText({ parent = event.row, text = "Row " .. event.row.index, x = 20, y = 20, fontSize = 14 })
	end,
	onRowTouch = function(event)
		touches[#touches + 1] = event.phase .. " " .. event.row.index
	end })
for i = 1, 10000 do
	tableView:insertRow({ isCategory = i % 100 == 1, rowHeight = 40, id = "row" .. i })
end
local function shown()
	local count, first, last = 0, nil, nil
	for i = 1, tableView:getNumRows() do
		if tableView:getRowAtIndex(i) then
			count = count + 1
			first = first or i
			last = i
		end
	end
	return count, first, last
end
step(function()
	local count, first, last = shown()
	check(tableView:getNumRows() == 10000, "10000 rows")
	check(first == 1 and count <= 12 and last >= 8, "only the rows in view and the margin: " .. count .. " up to " .. tostring(last))
	check(rendered == count, "rendered once each")
	tableView:scrollToIndex(5000, 0)
end)
step(function()
	local count, first, last = shown()
	check(first <= 5000 and last >= 5007 and count <= 14, "around row 5000: " .. first .. "-" .. last)
	check(tableView:getRowAtIndex(1) == nil, "row 1 let go")
	local _, y = tableView:getContentPosition()
	check(y == -(4999 * 40), "scrolled to row 5000: " .. y)
	-- The category of row 5000 (row 4901) is pinned over the top.
	tableView:deleteRow(5000)
	check(tableView:getNumRows() == 9999, "one row fewer")
end)
step(function()
	check(tableView:getRowAtIndex(5000).id == "row5001", "the next row moved up")
	tableView:scrollToIndex(1, 0)
end)
step(function()
	-- Row 2 spans 100..140 in the content; a quick tap presses and releases it.
	touch(tableView._corner, "began", 100, 60 + 60)
	touch(tableView._corner, "ended", 100, 60 + 60)
	check(table.concat(touches, ", ") == "press 2, release 2", "tap: " .. table.concat(touches, ", "))
	touches = {}
	touch(tableView._corner, "began", 100, 60 + 140)
	trail = { since = now }
end)
waitFor(function()
	return now - trail.since > 150
end, "the press delay")
step(function()
	check(table.concat(touches, ", ") == "press 4", "held: pressed after the delay")
	touch(tableView._corner, "moved", 100, 60 + 100)
	check(table.concat(touches, ", ") == "press 4, cancelled 4", "scrolling cancels: " .. table.concat(touches, ", "))
	touch(tableView._corner, "ended", 100, 60 + 100)
	tableView:scrollToY({ y = 0, time = 0 })
end)
step(function()
	-- A sideways stroke on a row is a swipe, not a scroll: the table stays where it is.
	touches = {}
	touch(tableView._corner, "began", 150, 60 + 60)
	touch(tableView._corner, "moved", 130, 60 + 62)
	touch(tableView._corner, "moved", 100, 60 + 64)
	check(tableView._view._moveDirection == nil, "a sideways stroke does not scroll the table")
	touch(tableView._corner, "ended", 100, 60 + 64)
	touch(tableView._corner, "began", 100, 60 + 180)
	touch(tableView._corner, "moved", 150, 60 + 178)
	touch(tableView._corner, "ended", 150, 60 + 178)
	check(table.concat(touches, ", ") == "swipeLeft 2, swipeRight 5", "swipes: " .. table.concat(touches, ", "))
	local _, y = tableView:getContentPosition()
	check(y == 0, "not scrolled by the swipes: " .. y)
	-- The wheel scrolls only once mouse events are enabled, and not past either end.
	local function wheel(amount)
		tableView._corner:dispatchEvent({ name = "mouse", type = "scroll", scrollX = 0, scrollY = amount, x = 100,
			y = 200 })
		local _, at = tableView:getContentPosition()
		return at
	end
	check(wheel(40) == 0, "the wheel scrolls nothing by default")
	widget.setMouseEventsEnabled(true)
	check(wheel(40) == -40 and wheel(-100) == 0, "the wheel scrolls, not past the top")
	check(wheel(1e9) == tableView._view._upperLimit, "nor past the bottom")
	widget.setMouseEventsEnabled(false)
	tableView:removeSelf()
end)

-- A picker wheel comes to rest on a row after a fling, and says so.
local selected = {}
local picker = widget.newPickerWheel({ x = 160, y = 240, columns = {
	{ labels = (function()
		local labels = {}
		for i = 1, 60 do
			labels[i] = "v" .. i
		end
		return labels
	end)(), startIndex = 3 },
}, onValueSelected = function(event)
	selected[#selected + 1] = event.row
end })
local wheel = picker._view[2]
step(function()
	check(picker:getValues()[1].index == 3 and picker:getValues()[1].value == "v3", "the start index")
	touch(wheel._corner, "began", 160, 300)
	wheel._view._timeHeld = now
	trail = { y = 300 }
end)
for _ = 1, 3 do
	step(function()
		trail.y = trail.y - 25
		touch(wheel._corner, "moved", 160, trail.y)
	end)
end
step(function()
	touch(wheel._corner, "ended", 160, trail.y)
end)
waitFor(function()
	return #selected > 0
end, "the wheel to rest", 600)
step(function()
	local value = picker:getValues()[1]
	check(value.index > 6, "the fling carried the wheel on: " .. value.index)
	check(selected[1] == value.index and value.value == "v" .. value.index, "onValueSelected names the row")
	local padding = (222 - 40) / 2
	check(math.abs(wheel._view.y - (padding - (value.index - 1) * 40)) < 0.01, "the row sits in the band")
	picker:selectValue(1, 10)
	check(picker:getValues()[1].index == 10, "selectValue")
	picker:removeSelf()
end)
