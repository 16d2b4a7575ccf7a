-- Pictures' texture coordinates as their paths read them, drawn for frames before and after
-- each change, beside the pixels they draw: plain pictures, a moved and a scaled texture, a
-- turned photo, an image-sheet frame, corner offsets given and taken back, vertex colours given
-- late, and pictures of one file or sheet each changed alone. The images are written by
-- image_game_files. The run fails at the first failed check.
local checks = require("checks")
local check, expectColor = checks.check, checks.expectColor

local function near(a, b)
	return math.abs(a - b) <= 1e-4
end

local function expectList(got, want, what)
	local text = table.concat(got, " ")
	check(#got == #want, what .. ": " .. #got .. " values, wanted " .. #want .. " (" .. text .. ")")
	for i = 1, #want do
		check(near(got[i], want[i]), string.format("%s: value %d is %s (%s)", what, i, tostring(got[i]), text))
	end
end

local RED, GREEN, BLUE, WHITE = { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 1 }
local WHOLE = { 0, 0, 0, 1, 1, 0, 1, 1 }

local sheet = graphics.newImageSheet("sheet.png", { width = 16, height = 16, numFrames = 4 })

-- Each case: a picture at a place of its own, a change made in frame 20 (or none), and what its
-- path reads and what its middle (or the pixel `at` left of it) draws in frames 10 and 30.
local cases = {
	{
		name = "a plain picture",
		make = function() return display.newImage("opaque.png", 10, 10) end,
		before = { vertices = WHOLE, bounds = { 0, 0, 1, 1 }, color = RED },
	},
	{
		name = "a sheet's third frame",
		make = function() return display.newImage(sheet, 3, 30, 10) end,
		before = { vertices = { 0.5, 0, 0.5, 1, 0.75, 0, 0.75, 1 }, bounds = { 0.5, 0, 0.75, 1 }, color = BLUE },
	},
	{
		name = "a texture moved by a quarter",
		make = function()
			local r = display.newRect(50, 10, 16, 16)
			r.fill = { type = "image", filename = "sheet.png" }
			return r
		end,
		change = function(r) r.fill.x = 0.25 end,
		-- Read a quarter of a band in from the left edge: the first band, then the second.
		at = -6,
		before = { vertices = WHOLE, bounds = { 0, 0, 1, 1 }, color = RED },
		after = { vertices = { 0.25, 0, 0.25, 1, 1.25, 0, 1.25, 1 }, bounds = { 0.25, 0, 1.25, 1 }, color = GREEN },
	},
	{
		name = "a texture scaled by a half",
		make = function()
			local r = display.newRect(70, 10, 16, 16)
			r.fill = { type = "image", filename = "sheet.png" }
			return r
		end,
		-- Half as wide a texture spans twice the coordinates: the second band, then the first.
		change = function(r) r.fill.scaleX = 0.5 end,
		at = -3,
		before = { vertices = WHOLE, color = GREEN },
		after = { vertices = { -0.5, 0, -0.5, 1, 1.5, 0, 1.5, 1 }, bounds = { -0.5, 0, 1.5, 1 }, color = RED },
	},
	{
		name = "a turned photo",
		make = function() return display.newImage("turned.jpg", 10, 50) end,
		before = { vertices = { 0, 1, 1, 1, 0, 0, 1, 0 }, bounds = { 0, 0, 1, 1 } },
	},
	{
		name = "corner offsets given",
		make = function() return display.newImage("opaque.png", 30, 50) end,
		change = function(p)
			p.path.x1, p.path.y1 = -4, -4
		end,
		before = { vertices = WHOLE, color = RED },
		after = { vertices = WHOLE, bounds = { 0, 0, 1, 1 }, color = RED },
	},
	{
		name = "corner offsets taken back",
		make = function()
			local p = display.newImage("opaque.png", 50, 50)
			p.path.x4, p.path.y4 = 6, 6
			return p
		end,
		change = function(p)
			p.path.x4, p.path.y4 = 0, 0
		end,
		before = { vertices = WHOLE, color = RED },
		after = { vertices = WHOLE, bounds = { 0, 0, 1, 1 }, color = RED },
	},
	{
		name = "a sheet's frame changed on one picture of two",
		make = function() return display.newImage(sheet, 1, 10, 80) end,
		change = function(p) p.fill = { type = "image", sheet = sheet, frame = 2 } end,
		before = { vertices = { 0, 0, 0, 1, 0.25, 0, 0.25, 1 }, color = RED },
		after = { vertices = { 0.25, 0, 0.25, 1, 0.5, 0, 0.5, 1 }, color = GREEN },
	},
	{
		name = "the other picture of the frame",
		make = function() return display.newImage(sheet, 1, 30, 80) end,
		before = { vertices = { 0, 0, 0, 1, 0.25, 0, 0.25, 1 }, color = RED },
	},
	{
		name = "vertex colours given to a drawn rectangle",
		make = function() return display.newRect(50, 80, 16, 16) end,
		change = function(r)
			for i = 1, 4 do
				r:setFillVertexColor(i, 0, 1, 0, 1)
			end
		end,
		before = { vertices = WHOLE, color = WHITE },
		after = { vertices = WHOLE, bounds = { 0, 0, 1, 1 }, color = GREEN },
	},
	{
		name = "the rectangle beside it",
		make = function() return display.newRect(70, 80, 16, 16) end,
		before = { vertices = WHOLE, color = WHITE },
	},
}

local pictures = {}
for i, case in ipairs(cases) do
	pictures[i] = case.make()
end

local function expectCase(i, state, when)
	local case, picture = cases[i], pictures[i]
	local what = case.name .. " " .. when
	expectList(picture.path.textureVertices, state.vertices, what .. ", its texture vertices")
	if state.bounds then
		expectList(picture.path.textureBounds, state.bounds, what .. ", its texture bounds")
	end
	if state.color then
		expectColor(math.floor(picture.x) + (case.at or 0), math.floor(picture.y), state.color, what)
	end
end

local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	-- Moved a pixel each frame and back: the positions are written anew, the coordinates not.
	local dx = frames % 2 == 1 and 1 or -1
	for _, picture in ipairs(pictures) do
		picture.x = picture.x + dx
	end
	if frames == 10 then
		for i, case in ipairs(cases) do
			expectCase(i, case.before, "as drawn")
		end
	elseif frames == 20 then
		for i, case in ipairs(cases) do
			if case.change then
				case.change(pictures[i])
			end
		end
	elseif frames == 30 then
		for i, case in ipairs(cases) do
			expectCase(i, case.after or case.before, case.change and "once changed" or "beside the changes")
		end
		print("display texture coordinates checks passed")
	end
end)
