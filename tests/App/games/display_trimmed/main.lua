-- Trimmed image-sheet frames are drawn where their untrimmed frames would be: images of a
-- frame and sprites playing frames trimmed differently, with the trim correction off and on.
-- The sheet (red, green, blue and yellow 16 x 16 bands) is written by image_game_files.
-- The run fails at the first failed check.
local checks = require("checks")
local check, sample = checks.check, checks.sample

local function near(a, b)
	return math.abs(a - b) <= 0.04
end

local function isColor(x, y, want)
	local c = sample(x, y)
	return near(c.r, want[1]) and near(c.g, want[2]) and near(c.b, want[3]), c
end

-- The drawn span of a colour along a row (or a column), to the pixel: first and last pixel
-- of the colour between from and to.
local function span(want, from, to, at, vertical)
	local first, last
	for i = from, to do
		local x, y = i + 0.5, at
		if vertical then
			x, y = at, i + 0.5
		end
		if isColor(x, y, want) then
			first = first or i
			last = i
		end
	end
	return first, last
end

local RED, GREEN, BLUE, YELLOW = { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 0 }

-- Frame 1: red, 16 wide in a 36-wide source 20 in: offset (10, 0). Frame 2: green, not
-- trimmed. Frame 3: blue, 4 in: offset (-6, 0). Frame 4: yellow, 16 high in a 28-high source
-- 8 down: offset (0, 2).
local frames = {
	{ x = 0, y = 0, width = 16, height = 16, sourceX = 20, sourceY = 0, sourceWidth = 36, sourceHeight = 16 },
	{ x = 16, y = 0, width = 16, height = 16 },
	{ x = 32, y = 0, width = 16, height = 16, sourceX = 4, sourceY = 0, sourceWidth = 36, sourceHeight = 16 },
	{ x = 48, y = 0, width = 16, height = 16, sourceX = 0, sourceY = 8, sourceWidth = 16, sourceHeight = 28 },
}
-- Each frame's colour and where its 16 x 16 square must be drawn for an object at (x, y).
local wants = {
	{ RED, 10, 0 },
	{ GREEN, 0, 0 },
	{ BLUE, -6, 0 },
	{ YELLOW, 0, 2 },
}

local function checkPlaced(object, frame, label)
	local want = wants[frame]
	local cx, cy = object.x + want[2], object.y + want[3]
	local first, last = span(want[1], math.floor(cx) - 14, math.floor(cx) + 14, cy)
	check(first == cx - 8 and last == cx + 7,
		string.format("%s frame %d spans x %s..%s, wanted %d..%d", label, frame, tostring(first), tostring(last), cx - 8, cx + 7))
	first, last = span(want[1], math.floor(cy) - 14, math.floor(cy) + 14, cx, true)
	check(first == cy - 8 and last == cy + 7,
		string.format("%s frame %d spans y %s..%s, wanted %d..%d", label, frame, tostring(first), tostring(last), cy - 8, cy + 7))
	check(object.width == 16 and object.height == 16, label .. " keeps its size")
	local bounds = object.contentBounds
	check(bounds.xMin == cx - 8 and bounds.xMax == cx + 8 and bounds.yMin == cy - 8 and bounds.yMax == cy + 8,
		string.format("%s frame %d has content bounds %g,%g..%g,%g", label, frame, bounds.xMin, bounds.yMin, bounds.xMax, bounds.yMax))
end

for _, corrected in ipairs({ false, true }) do
	display.setDefault("isImageSheetFrameTrimCorrected", corrected)
	local label = corrected and "corrected" or "uncorrected"
	local sheet = graphics.newImageSheet("sheet.png", { frames = frames })
	check(sheet ~= nil, "the sheet loads")

	for frame = 1, 4 do
		local image = display.newImage(sheet, frame, 40, 40)
		check(image.x == 40 and image.y == 40, "an image reads its own position")
		checkPlaced(image, frame, label .. " image")
		-- Moved, the frame follows.
		image.x, image.y = 70, 80
		checkPlaced(image, frame, label .. " moved image")
		image:removeSelf()
	end

	-- A sprite playing the four frames stays put: each frame drawn at its own offset.
	local sprite = display.newSprite(sheet, { name = "all", start = 1, count = 4, time = 400 })
	sprite.x, sprite.y = 64, 64
	for frame = 1, 4 do
		sprite:setFrame(frame)
		checkPlaced(sprite, frame, label .. " sprite")
	end
	-- Back to an untrimmed frame after a trimmed one, then moved.
	sprite:setFrame(1)
	sprite:setFrame(2)
	sprite.x = 50
	checkPlaced(sprite, 2, label .. " sprite after a trimmed frame")
	sprite:setFrame(3)
	checkPlaced(sprite, 3, label .. " moved sprite")
	sprite:removeSelf()
end

local count = 0
Runtime:addEventListener("enterFrame", function()
	count = count + 1
	if count == 2 then
		print("display trimmed checks passed")
	end
end)
