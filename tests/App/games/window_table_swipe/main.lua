-- A table view driven by the mouse in a window: prints one "input:" line per row event, where
-- the wheel moved the table and whether a vertical drag scrolled it, so the test can compare
-- the sequence.
local widget = require("widget")
widget.setMouseEventsEnabled(true)
local stopReporting = false

local function say(...)
	print("input: " .. table.concat({ ... }, " "))
end

-- Rows 1..40, 40 points high, the table's top at 40: row n spans 40 + 40 (n - 1) .. + 40.
local tableView = widget.newTableView({ left = 0, top = 40, width = 320, height = 400, rowTouchDelay = 60000,
	onRowTouch = function(event)
		say("row", event.phase, event.row.index)
	end,
	listener = function(event)
		if event.phase == "began" then
			local _, y = event.target:getContentPosition()
			stopReporting = stopReporting or y ~= 0
		end
		if event.phase == "ended" then
			local _, y = event.target:getContentPosition()
			say("table ended", y < -20 and "scrolled" or "in place")
		end
	end,
})
for _ = 1, 40 do
	tableView:insertRow({ rowHeight = 40 })
end

local frame, lastY = 0, 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	local _, y = tableView:getContentPosition()
	if not stopReporting and y ~= lastY then
		say("table at", y)
		lastY = y
	end
	if frame == 2 then
		say("ready")
	end
end)
