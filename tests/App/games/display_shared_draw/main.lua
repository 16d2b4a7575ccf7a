-- A grid of 20,480 one-pixel rectangles in one group, one long run of plain quads in one state
-- (longer than one draw's 16-bit indices reach), moved every frame, with objects among them
-- that break the run: a picture (another texture), a stroked rectangle, an effect, one hidden
-- and shown, one moved off the screen and back; a rectangle early in the list that later ones
-- cover and one late that covers earlier ones; and a snapshot and a container of thousands
-- of such rectangles. Each is checked in the pixels. The images are written by image_game_files.
local checks = require("checks")
local check, expectColor = checks.check, checks.expectColor

local RED, GREEN, BLUE = { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }
local YELLOW, CYAN, MAGENTA, BLACK = { 1, 1, 0 }, { 0, 1, 1 }, { 1, 0, 1 }, { 0, 0, 0 }
local COLOURS = { RED, GREEN, BLUE }
local COLS, ROWS = 160, 128

local function pattern(col, row)
	return COLOURS[(col + row) % 3 + 1]
end

-- Every frame each object steps by 1 to the right or back, until frame 20; the screenshot
-- of the last frame sees them where they were made.
local function shift(frame)
	return frame <= 20 and frame % 2 or 0
end

local frames = 0
local moving = {}
local specials = {}

local function place(object, x, y)
	object.anchorX, object.anchorY = 0, 0
	object.x, object.y = x, y
	moving[#moving + 1] = { object = object, x = x }
	return object
end

local function square(parent, x, y, size, colour)
	local r = display.newRect(parent, 0, 0, size, size)
	r:setFillColor(colour[1], colour[2], colour[3])
	return place(r, x, y)
end

-- The strip below the grid holds the run's breakers, 8 x 8, each in a slot of 12.
local STRIP = 136
local function slot(k)
	return 4 + k * 12
end

local stage = display.getCurrentStage()
local breakers = {
	[200] = function()
		specials.picture = place(display.newImageRect("opaque.png", 8, 8), slot(0), STRIP)
	end,
	[300] = function()
		specials.under = square(stage, 50, 100, 4, MAGENTA)
	end,
	[400] = function()
		local stroked = square(stage, slot(1), STRIP, 8, GREEN)
		stroked:setStrokeColor(1, 1, 0)
		stroked.strokeWidth = 1
	end,
	[600] = function()
		specials.blinking = square(stage, slot(2), STRIP, 8, BLUE)
	end,
	[800] = function()
		specials.away = square(stage, slot(3), STRIP, 8, CYAN)
	end,
	[1000] = function()
		local effect = place(display.newImageRect("opaque.png", 8, 8), slot(4), STRIP)
		effect.fill.effect = "filter.invert"
	end,
	[20300] = function()
		specials.over = square(stage, 20, 10, 4, YELLOW)
	end,
}
for row = 0, ROWS - 1 do
	for col = 0, COLS - 1 do
		local index = row * COLS + col
		if breakers[index] then
			breakers[index]()
		end
		local colour = pattern(col, row)
		square(stage, col, row, 1, colour)
	end
end

-- A snapshot of 64 x 32 of them, drawn again every frame.
local snapshot = display.newSnapshot(64, 32)
snapshot.x, snapshot.y = 8 + 32, 152 + 16
for row = 0, 31 do
	for col = 0, 63 do
		square(snapshot.group, col - 32, row - 16, 1, pattern(col, row))
	end
end

-- A container of 40 x 20 cutting 60 x 40 of them.
local container = display.newContainer(40, 20)
container.x, container.y = 100 + 20, 152 + 10
for row = 0, 39 do
	for col = 0, 59 do
		square(container, col - 30, row - 20, 1, pattern(col, row))
	end
end
check(stage.numChildren > 20480 and snapshot.group.numChildren == 2048 and container.numChildren == 2400,
	"thousands of objects in each group")

local checked = { [6] = true, [7] = true, [12] = true, [17] = true }

-- What the last frame (number frame) drew.
local function checkFrame(frame)
	local s = shift(frame)
	for k = 0, 60 do
		local row = (k * 37) % ROWS
		local col = (k * 53) % COLS
		if not (row >= 10 and row < 14 and col >= 20 and col < 24) then
			expectColor(col + s + 0.5, row + 0.5, pattern(col, row), "grid cell " .. col .. "," .. row)
		end
	end
	expectColor(s + 159.5 + 1 - s, 64.5, s == 1 and pattern(159, 64) or BLACK, "past the grid's right edge")
	expectColor(s + 21.5, 11.5, YELLOW, "a late square over earlier cells")
	expectColor(s + 51.5, 101.5, pattern(51, 101), "cells over an early square")
	local y = STRIP + 4
	expectColor(slot(0) + s + 4, y, RED, "a picture")
	expectColor(slot(1) + s + 4, y, GREEN, "a stroked rectangle's fill")
	expectColor(slot(1) + s + 8.5, y, YELLOW, "its stroke")
	expectColor(slot(2) + s + 4, y, frame % 4 < 2 and BLUE or BLACK, "a rectangle hidden and shown")
	expectColor(slot(3) + s + 4, y, (frame >= 10 and frame < 14) and BLACK or CYAN, "a rectangle moved away and back")
	expectColor(slot(4) + s + 4, y, CYAN, "an effect")
	for k = 0, 12 do
		local col, row = (k * 11) % 64, (k * 7) % 32
		if col + s < 64 then
			expectColor(8 + col + s + 0.5, 152 + row + 0.5, pattern(col, row), "a snapshot's cell " .. col .. "," .. row)
		end
	end
	-- The container shows its 40 x 20 middle: columns 10 to 49, rows 10 to 29 of its grid.
	for k = 0, 12 do
		local col, row = 10 + (k * 11) % 40, 10 + (k * 7) % 20
		if col + s >= 10 and col + s < 50 then
			expectColor(100 + col - 10 + s + 0.5, 152 + row - 10 + 0.5, pattern(col, row), "a container's cell " .. col .. "," .. row)
		end
	end
	expectColor(99.5, 160.5, BLACK, "left of the container")
	expectColor(140.5, 160.5, BLACK, "right of the container")
	expectColor(120.5, 172.5, BLACK, "below the container")
end

Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if checked[frames] then
		checkFrame(frames - 1)
	end
	local s = shift(frames)
	for i = 1, #moving do
		local entry = moving[i]
		entry.object.x = entry.x + s
	end
	if frames >= 10 and frames < 14 then
		specials.away.x = -100
	end
	specials.blinking.isVisible = frames % 4 < 2
	snapshot:invalidate()
	if frames == 20 then
		print("display shared draw checks passed")
	end
end)
