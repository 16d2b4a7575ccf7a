-- Pictures across the screen's edges and a snapshot's: a grid of 2,601 squares of four pixels
-- in one group, a quarter of them outside the screen, the outer ones half across its edges
-- and corners; and two snapshots, one of an even size and one of an odd size, with squares
-- across their edges. Each is checked in the pixels on both sides of each edge, while the
-- grid moves and after.
local checks = require("checks")
local check, expectColor = checks.check, checks.expectColor

local RED, GREEN, BLUE, BLACK = { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0, 0, 0 }
local COLOURS = { RED, GREEN, BLUE }
local CELL, CELLS = 4, 51

local function pattern(col, row)
	return COLOURS[(col + row) % 3 + 1]
end

local function square(parent, x, y, size, colour)
	local r = display.newRect(parent, x, y, size, size)
	r.anchorX, r.anchorY = 0, 0
	r.x, r.y = x, y
	r:setFillColor(colour[1], colour[2], colour[3])
	return r
end

-- Cell (col, row) spans x from 4 col - 2 to 4 col + 2: the first and last columns and rows lie
-- half outside the 200 x 200 screen.
local grid = display.newGroup()
for row = 0, CELLS - 1 do
	for col = 0, CELLS - 1 do
		square(grid, CELL * col - CELL / 2, CELL * row - CELL / 2, CELL, pattern(col, row))
	end
end
check(grid.numChildren >= 2048, "the grid is drawn as one shared group")

-- Snapshots at the screen's middle: squares of 6 pixels centred on their corners and edges.
local function snapshot(width, height, x, y)
	local s = display.newSnapshot(width, height)
	s.x, s.y = x, y
	local halfW, halfH = width / 2, height / 2
	for _, at in ipairs({ { -halfW, -halfH }, { halfW, -halfH }, { -halfW, halfH }, { halfW, halfH }, { 0, -halfH }, { 0, halfH } }) do
		square(s.group, at[1] - 3, at[2] - 3, 6, GREEN)
	end
	s:invalidate()
	return s
end
local even = snapshot(40, 30, 60, 100)
local odd = snapshot(41, 31, 140, 100)

-- Inside a square of the grid, at a pixel's centre.
local function expectCell(col, row, what)
	local x = math.min(math.max(CELL * col, 0.5), 199.5)
	local y = math.min(math.max(CELL * row, 0.5), 199.5)
	expectColor(x, y, pattern(col, row), what)
end

local function checkGrid(when)
	for _, cell in ipairs({ { 0, 0 }, { 50, 0 }, { 0, 50 }, { 50, 50 }, { 0, 25 }, { 50, 25 }, { 25, 0 }, { 25, 50 }, { 1, 1 }, { 49, 49 }, { 25, 25 } }) do
		expectCell(cell[1], cell[2], string.format("grid cell %d,%d %s", cell[1], cell[2], when))
	end
end

local function checkSnapshot(s, what)
	local left, top = s.x - s.width / 2, s.y - s.height / 2
	local right, bottom = left + s.width, top + s.height
	-- Each corner square's quarter inside the snapshot is drawn; the grid shows just outside it.
	for _, at in ipairs({ { left + 1, top + 1 }, { right - 1, top + 1 }, { left + 1, bottom - 1 }, { right - 1, bottom - 1 }, { s.x, top + 1 }, { s.x, bottom - 1 } }) do
		expectColor(at[1], at[2], GREEN, what .. "'s square")
	end
	-- Transparent between its squares: the grid shows through.
	expectColor(s.x, s.y, pattern(s.x / CELL, s.y / CELL), what .. "'s middle")
end

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 3 then
		checkGrid("at rest")
		checkSnapshot(even, "the even snapshot")
		checkSnapshot(odd, "the odd snapshot")
		-- Moved a whole cell: each square now shows where its neighbour was.
		grid.x = CELL
	elseif frame == 5 then
		expectColor(0.5, 100.5, BLACK, "the column the moved grid left")
		expectColor(CELL + 0.5, 100.5, pattern(0, 25), "the first column, moved")
		expectColor(199.5, 100.5, pattern(49, 25), "the last column but one, at the right edge")
		grid.x = 0
	elseif frame == 7 then
		checkGrid("moved back")
		print("display screen edges checks passed")
	end
end)
