-- Thousands of plain pictures and rectangles in one group, moved every frame, among objects
-- whose update takes the serial way (masked, stroked, with an effect, fading, recoloured,
-- grouped, hidden and shown, made late, moved off the screen and back, removed): each is
-- checked in the pixels. A sample at the start of a frame shows what the last frame's update
-- left. The images are written by image_game_files. The run fails at the first failed check.
local checks = require("checks")
local check, expectColor = checks.check, checks.expectColor

local RED, GREEN, BLUE, YELLOW, CYAN, BLACK = { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 0 }, { 0, 1, 1 }, { 0, 0, 0 }
local COLOURS = { RED, GREEN, BLUE }
local COLS, ROWS, CELL, SIZE = 64, 56, 6, 4

-- Every frame each object steps by 2 to the right or back: shift(frame) is where it stands.
local function shift(frame)
	return frame % 2 == 1 and 2 or 0
end

local frames = 0
local moving = {}
local grid = {}
local specials = {}

local function place(object, x, y)
	object.anchorX, object.anchorY = 0, 0
	object.x, object.y = x, y
	local entry = { object = object, x = x }
	moving[#moving + 1] = entry
	return object, entry
end

-- A special object every 300 grid cells, so that they sit among the plain ones in the list.
local makeSpecial = {}
for row = 0, ROWS - 1 do
	for col = 0, COLS - 1 do
		local index = row * COLS + col
		local x, y = col * CELL, row * CELL
		local object, colour
		if index % 5 == 4 then
			object, colour = display.newImageRect("opaque.png", SIZE, SIZE), RED
		else
			colour = COLOURS[index % 3 + 1]
			object = display.newRect(0, 0, SIZE, SIZE)
			object:setFillColor(colour[1], colour[2], colour[3])
		end
		local _, entry = place(object, x, y)
		grid[#grid + 1] = { object = object, entry = entry, x = x, y = y, colour = colour, index = index }
		if index % 300 == 150 and #makeSpecial > 0 then
			table.remove(makeSpecial, 1)()
		end
	end
end

-- The strip below the grid holds the special objects, 16 x 16, each in a slot of 24.
local STRIP = 344
local function slot(k)
	return 8 + k * 24
end

makeSpecial = {
	function()
		local masked = place(display.newImage("opaque.png"), slot(0), STRIP)
		masked:setMask(graphics.newMask("halfmask.png"))
		specials.masked = masked
	end,
	function()
		local stroked = place(display.newRect(0, 0, 16, 16), slot(1), STRIP)
		stroked:setFillColor(0, 1, 0)
		stroked:setStrokeColor(1, 1, 0)
		stroked.strokeWidth = 2
		specials.stroked = stroked
	end,
	function()
		local effect = place(display.newImage("opaque.png"), slot(2), STRIP)
		effect.fill.effect = "filter.invert"
		specials.effect = effect
	end,
	function()
		local fading = place(display.newRect(0, 0, 16, 16), slot(3), STRIP)
		specials.fading = fading
	end,
	function()
		local recoloured = place(display.newRect(0, 0, 16, 16), slot(4), STRIP)
		specials.recoloured = recoloured
	end,
	function()
		local group = display.newGroup()
		for i = 0, 2 do
			local r = display.newRect(group, 0, i * 6, 16, 4)
			r.anchorX, r.anchorY = 0, 0
			r:setFillColor(1, 0, 0)
		end
		place(group, slot(5), STRIP)
		specials.group = group
	end,
	function()
		local blinking = place(display.newRect(0, 0, 16, 16), slot(6), STRIP)
		blinking:setFillColor(0, 0, 1)
		specials.blinking = blinking
	end,
}
for _, make in ipairs(makeSpecial) do
	make()
end
check(display.getCurrentStage().numChildren > 3500, "thousands of objects in one group")

-- The frames whose start checks the frame before: both steps, the frames after objects were
-- made and removed, moved away and brought back.
local checked = { [5] = true, [6] = true, [12] = true, [15] = true, [24] = true }
local late = {}
local removed = {}
local away = {}

-- What the last frame (number frame) drew.
local function checkFrame(frame)
	local s = shift(frame)
	for i = 1, #grid do
		local cell = grid[i]
		local y = cell.y + 2
		if removed[i] then
			if (i - 3) % 588 == 0 then
				expectColor(cell.x + 3, y, BLACK, "a removed picture " .. cell.index)
			end
		elseif away[i] then
			if (i - 5) % 840 == 0 then
				expectColor(cell.x + 3, y, BLACK, "a picture moved off the screen " .. cell.index)
			end
		elseif (i - 1) % 293 == 0 or (i - 5) % 840 == 0 then
			local onlyLeft = cell.x + 0.5
			local onlyRight = cell.x + 4.5
			expectColor(cell.x + 2.5, y, cell.colour, "a plain object " .. cell.index)
			expectColor(s == 0 and onlyLeft or onlyRight, y, cell.colour, "where the object stands " .. cell.index)
			expectColor(s == 0 and onlyRight or onlyLeft, y, BLACK, "where it stood " .. cell.index)
		end
	end
	local y = STRIP + 8
	expectColor(slot(0) + s + 4, y, RED, "the mask's open half")
	expectColor(slot(0) + s + 12, y, BLACK, "the mask's closed half")
	expectColor(slot(1) + s + 8, y, GREEN, "a stroked rectangle's fill")
	expectColor(slot(1) + s + 16.5, y, YELLOW, "its stroke")
	expectColor(slot(2) + s + 8, y, CYAN, "an effect")
	local half = frame % 2 == 1 and 0.5 or 1
	expectColor(slot(3) + s + 8, y, { half, half, half }, "a fading rectangle")
	expectColor(slot(4) + s + 8, y, frame % 2 == 1 and GREEN or BLUE, "a recoloured rectangle")
	expectColor(slot(5) + s + 8, STRIP + 2, RED, "a grouped rectangle")
	expectColor(slot(5) + s + 8, STRIP + 5, BLACK, "between grouped rectangles")
	expectColor(slot(6) + s + 8, y, frame % 4 < 2 and BLUE or BLACK, "a rectangle hidden and shown")
	for k, object in ipairs(late) do
		expectColor(slot(6 + k) + s + 8, y, YELLOW, "a rectangle made late")
	end
end

Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if checked[frames] then
		checkFrame(frames - 1)
	end
	if frames == 10 then
		-- Made late: their first frame prepares parts a drawn object already has.
		for k = 1, 3 do
			local r = place(display.newRect(0, 0, 16, 16), slot(6 + k), STRIP)
			r:setFillColor(1, 1, 0)
			late[k] = r
		end
		for i = 3, #grid, 49 do
			grid[i].object:removeSelf()
			grid[i].entry.removed = true
			removed[i] = true
		end
	end
	if frames == 13 then
		for i = 5, #grid, 35 do
			if not removed[i] then
				away[i] = true
			end
		end
	end
	if frames == 22 then
		away = {}
	end
	local s = shift(frames)
	for _, entry in ipairs(moving) do
		if not entry.removed then
			entry.object.x = entry.x + s
		end
	end
	for i in pairs(away) do
		grid[i].object.x = -100
	end
	specials.fading.alpha = frames % 2 == 1 and 0.5 or 1
	local c = frames % 2 == 1 and GREEN or BLUE
	specials.recoloured:setFillColor(c[1], c[2], c[3])
	specials.blinking.isVisible = frames % 4 < 2
	if frames == 30 then
		print("display shared update checks passed")
	end
end)
