-- Pictures drawn plainly for many frames, then stroked, distorted, masked, given an effect,
-- a moved texture and per-vertex colours, their paths read and written: each change shows
-- in the pixels of the frame it is made in. The images are written by image_game_files.
-- The run fails at the first failed check.
local checks = require("checks")
local check, sample, expectColor = checks.check, checks.sample, checks.expectColor

local RED, GREEN, BLUE, YELLOW, CYAN, BLACK = { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 0 }, { 0, 1, 1 }, { 0, 0, 0 }

-- Many pictures made on one line share where they were made; one made elsewhere has its own.
local crowd = {}
for i = 1, 50 do
	crowd[i] = display.newImage("opaque.png", -100, -100)
end
local single = display.newImage("opaque.png", -100, -100)
check(crowd[1]._defined == crowd[50]._defined and crowd[1]._defined:match("main.lua:%d+: $"),
	"one line's pictures say where they were made: " .. tostring(crowd[1]._defined))
check(single._defined ~= crowd[1]._defined, "another line's picture has its own position")
check(single._lastChange == nil, "a picture nothing changed has no last change")
for i = 1, 25 do
	crowd[i]:removeSelf()
end
check(crowd[50]._defined:match("main.lua:%d+: $"), "the position outlives the pictures removed")
single.x = -90
check(single._lastChange and single._lastChange:match("main.lua:%d+: $"), "a write records its position")

-- Each picture at a row of its own, 16 x 16, moved a little every frame like a sprite.
local stroked = display.newImage("opaque.png", 20, 12)
local distorted = display.newImage("opaque.png", 20, 36)
local masked = display.newImage("opaque.png", 20, 60)
local effect = display.newImage("opaque.png", 20, 84)
local shifted = display.newRect(70, 12, 64, 16)
shifted.fill = { type = "image", filename = "sheet.png" }
local coloured = display.newRect(70, 36, 16, 16)
local resized = display.newImage("opaque.png", 70, 60)
local moving = { stroked, distorted, masked, effect, resized }
-- Colouring the stroke's vertices before there is a stroke gives it a paint, no width.
coloured:setStrokeVertexColor(1, 1, 1, 1, 1)
check(coloured.strokeWidth == 0, "a stroke vertex colour gives no stroke width")
check(coloured.path.type == "rect", "a plain rectangle's path")

local frames = 0
local steps = {}

-- Frame 20: everything drawn plainly so far.
steps[20] = function()
	expectColor(20, 12, RED, "a plain picture")
	expectColor(30, 12, BLACK, "nothing beside it")
	expectColor(70, 36, { 1, 1, 1 }, "a plain white rectangle")
	expectColor(79, 36, BLACK, "no stroke for the coloured vertices")
	check(#stroked.path.textureVertices == 8, "a drawn picture's texture vertices")
	check(stroked.path.width == 16 and stroked.path.x1 == 0, "a drawn picture's path")
end

-- Frame 40: the changes, each seen in the frame it is made in.
steps[40] = function()
	stroked:setStrokeColor(0, 0, 1)
	stroked.strokeWidth = 4
	expectColor(20, 12, RED, "a stroked picture's fill")
	expectColor(29, 12, BLUE, "its stroke, outside the fill")

	distorted.path.x4 = 12
	distorted.path.y4 = -8
	check(distorted.path.x4 == 12, "a corner offset reads back")
	expectColor(31, 30, RED, "a corner pulled out")

	masked:setMask(graphics.newMask("halfmask.png"))
	expectColor(15, 60, RED, "the mask's open half")
	expectColor(25, 60, BLACK, "the mask's closed half")

	effect.fill.effect = "filter.invert"
	expectColor(20, 84, CYAN, "an effect given late")

	-- Shifted by a quarter, the second band of the sheet shows where the first did.
	expectColor(46, 12, RED, "the sheet's first band")
	shifted.fill.x = 0.25
	check(shifted.fill.x == 0.25, "the texture's offset reads back")
	local c = sample(46, 12)
	check(c.r < 0.1 and (c.g > 0.9 or c.b > 0.9), "the texture moved a band")

	coloured:setFillVertexColor(1, 0, 1, 0, 1)
	coloured:setFillVertexColor(2, 0, 1, 0, 1)
	coloured:setFillVertexColor(3, 0, 1, 0, 1)
	coloured:setFillVertexColor(4, 0, 1, 0, 1)
	expectColor(70, 36, GREEN, "per-vertex colours")
	coloured:setStrokeColor(1, 1, 0)
	coloured.strokeWidth = 4
	expectColor(70, 36, GREEN, "the fill keeps its colours once stroked")
	expectColor(79, 36, YELLOW, "a stroke whose vertices were coloured before it existed")

	resized.path.width = 8
	expectColor(70, 60, RED, "the resized picture's middle")
	expectColor(76, 60, BLACK, "outside the resized picture")
end

-- Frame 60: the changes kept while the pictures went on moving.
steps[60] = function()
	expectColor(29, 12, BLUE, "the stroke kept")
	expectColor(31, 30, RED, "the corner kept")
	expectColor(25, 60, BLACK, "the mask kept")
	expectColor(20, 84, CYAN, "the effect kept")
	stroked.strokeWidth = 0
	expectColor(29, 12, BLACK, "a stroke taken away")
	stroked:setStrokeColor(0, 1, 0)
	stroked.strokeWidth = 2
	expectColor(27, 12, GREEN, "a stroke given again")
	distorted.path.x4, distorted.path.y4 = 0, 0
	expectColor(31, 30, BLACK, "the corner back")
	-- Removed with all they were given, while their last draws may still be in flight.
	for _, picture in ipairs({ stroked, distorted, masked, effect, shifted, coloured }) do
		picture:removeSelf()
	end
	moving = { resized }
end

-- Frame 62: the removed pictures are gone from the pixels.
steps[62] = function()
	expectColor(29, 12, BLACK, "a removed stroke")
	expectColor(20, 84, BLACK, "a removed effect")
	expectColor(70, 60, RED, "the picture left")
	print("display lazy parts checks passed")
end

Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	-- Back and forth by a pixel: drawn anew each frame, in place every other one.
	local dx = frames % 2 == 1 and 1 or -1
	for _, picture in ipairs(moving) do
		picture.x = picture.x + dx
	end
	if frames % 2 == 0 and steps[frames] then
		steps[frames]()
	end
end)
