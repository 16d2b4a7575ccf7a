-- Images from files: every kind of PNG and JPEG the game folder holds, image-sheet frames,
-- stretched rectangles, the suffixed file under content scaling, image paints, and the broken
-- files and bad arguments a game must survive. The images are written by image_game_files;
-- the screenshot's pixels are checked by the test. The run fails at the first failed check.
local checks = require("checks")
local check = checks.check

-- Row 1: one 16 x 16 image of each kind, centred at x = 10, 28, 46, ...
local kinds = {"opaque.png", "alpha.png", "grey.png", "palette.png", "deep.png", "interlaced.png", "photo.jpg"}
for i, name in ipairs(kinds) do
	local image = display.newImage(name, system.ResourceDirectory, 10 + 18 * (i - 1), 12)
	check(image ~= nil, name .. " loads")
	check(image.width == 16 and image.height == 16, name .. " is " .. image.width .. " x " .. image.height)
	check(image._type == "ImageObject", name .. " is an " .. tostring(image._type))
end

-- Row 2: the photo turned by its EXIF orientation stands 8 wide and 16 high.
local turned = display.newImage("turned.jpg", 12, 36)
check(turned.width == 8 and turned.height == 16, "turned photo is " .. turned.width .. " x " .. turned.height)

-- Into a group, at full resolution.
local group = display.newGroup()
group.x = 20
local inGroup = display.newImage(group, "opaque.png", 12, 36, true)
check(inGroup.parent == group and inGroup.x == 12, "an image in a group")

-- Row 2 and 3: frames of a sheet of four 16 x 16 frames (red, green, blue, yellow).
local sheet = graphics.newImageSheet("sheet.png", {width = 16, height = 16, numFrames = 4})
check(sheet ~= nil, "the sheet loads")
local third = display.newImage(sheet, 3, 72, 36)
check(third.width == 16 and third.height == 16, "a frame's size")
display.newImage(sheet, 0, 92, 36)             -- warns and shows frame 1
display.newImage(sheet, 99, 112, 36)           -- warns and shows frame 4
local wide = display.newImageRect(sheet, 2, 32, 16)
wide.x, wide.y = 20, 60
check(wide.width == 32 and wide.height == 16, "a stretched frame")

-- Row 3: a stretched file and the suffixed pair: the "@2x" file shows when the screen has
-- at least 1.5 pixels a content unit.
local stretched = display.newImageRect("opaque.png", 32, 8)
stretched.x, stretched.y = 60, 60
local mark = display.newImageRect("mark.png", system.ResourceDirectory, 16, 16)
mark.x, mark.y = 92, 60
check(mark.width == 16, "the suffixed image keeps the size asked for")

-- Row 4: image paints of a file and of a sheet frame.
local box = display.newRect(12, 84, 16, 16)
box.fill = {type = "image", filename = "opaque.png"}
local framed = display.newRect(32, 84, 16, 16)
framed.fill = {type = "image", sheet = sheet, frame = 1}
check(framed.fill.frame == 1, "image paint frame")
framed.fill.frame = 3
check(framed.fill.frame == 3, "image paint frame written")
framed.fill.frame = 0
check(framed.fill.frame == 1, "image paint frame 0 shows the first")
framed.fill.frame = 1000
check(framed.fill.frame == 4, "image paint frame clamped to the last")

-- Row 4, right: masks from an image file whose left half is opaque; the second is moved
-- right by 8 units (beyond its edges a mask repeats its edge pixels).
local mask = graphics.newMask("halfmask.png", system.ResourceDirectory)
check(type(mask) == "userdata", "newMask gives a FilePath")
check(graphics.newMask(12) == nil, "newMask needs a file name")
local masked = display.newRect(80, 96, 32, 32)
masked:setFillColor(1, 0, 0)
masked:setMask(mask)
local moved = display.newRect(112, 96, 32, 32)
moved:setFillColor(0, 0, 1)
moved:setMask(graphics.newMask("halfmask.png"))
moved.maskX = 8
check(moved.maskX == 8, "maskX reads back")
moved.isHitTestMasked = true
check(moved.isHitTestMasked == true, "isHitTestMasked reads back")
local unmasked = display.newRect(12, 110, 8, 8)
unmasked:setMask(graphics.newMask("missing.png"))
check(unmasked.isHitTestMasked == false, "a missing mask image leaves no mask")
check(not pcall(unmasked.setMask, unmasked, {}), "setMask refuses a table")
unmasked:setMask(nil)

-- Row 5: a composite paint of red and blue added up shows magenta; a composite needs both
-- paints, and one that holds itself gives none.
local joined = display.newRect(32, 110, 8, 8)
joined.fill = {type = "composite", paint1 = {type = "image", filename = "opaque.png"},
	paint2 = {type = "image", filename = "photo.jpg"}}
joined.fill.effect = "composite.add"
check(joined.fill.effect ~= nil, "a composite effect on a composite paint")
local other = display.newRect(44, 110, 8, 8)
other.fill = {type = "composite", paint1 = {type = "image", filename = "opaque.png"}}
check(other.fill == nil, "a composite of one paint is none")
local looped = {type = "composite"}
looped.paint1, looped.paint2 = looped, looped
other.fill = looped
check(other.fill == nil, "a composite that holds itself is none")

-- Broken files give a warning and no image, or an empty one; bad arguments are logged.
check(display.newImage("missing.png") == nil, "a missing file gives nothing")
for _, name in ipairs({"empty.png", "corrupt.png", "truncated.png", "truncated.jpg", "huge.png"}) do
	local image = display.newImage(name, 60, 110)
	check(image == nil or (image.width == 0 and image.height == 0), name .. " gives no picture")
	local rect = display.newImageRect(name, 10, 10)
	check(rect == nil or rect.width == 10, name .. " as a rectangle")
end
check(display.newImage({}) == nil, "a table is neither a file nor a sheet")
check(display.newImageRect("opaque.png", 10) == nil, "newImageRect without a height")
check(display.newImageRect(sheet, 1, "wide", 10) == nil, "newImageRect with a text width")
check(display.newImageRect(true, 1, 1) == nil, "newImageRect of a boolean")

-- Textures scripts own: names from counters, sizes, the virtual directory, release by kind.
local memoryBefore = system.getInfo("textureMemoryUsed")
local canvas = graphics.newTexture({type = "canvas", pixelWidth = 256, pixelHeight = 128})
local memoryWith = system.getInfo("textureMemoryUsed")
check(memoryWith - memoryBefore == 256 * 128 * 4, "a canvas counts its texture memory: " .. (memoryWith - memoryBefore))
check(canvas.width == 256 and canvas.height == 128 and canvas.pixelWidth == 256, "canvas sizes from pixel sizes")
local number = tonumber(string.match(canvas.filename, "^orvane://FBOgo_(%d+)$"))
check(number ~= nil, "canvas name " .. canvas.filename)
local second = graphics.newTexture({type = "maskCanvas", width = 10, height = 10})
check(second.filename == "orvane://FBOgo_" .. (number + 1), "the next canvas takes the next number")
local capture = graphics.newTexture({type = "capture", width = 8, height = 8})
check(capture.type == "capture" and string.find(capture.filename, "^orvane://FBOcap_%d+$"), "capture texture")
local image = graphics.newTexture({type = "image", filename = "opaque.png"})
check(image.type == "image" and image.wrapX == "clampToEdge", "image texture " .. tostring(image.wrapX))
local shown = display.newImage(canvas.filename, canvas.baseDir)
check(shown ~= nil and shown.width == 256, "a canvas is found in the virtual directory")
shown:removeSelf()
graphics.releaseTextures({type = "capture"})
check(capture.type == nil, "capture textures released by kind")
check(second.type == "canvas", "other kinds stay")
graphics.releaseTextures()
check(second.type == nil, "every kind released")
collectgarbage()
check(canvas.type == nil, "the canvas went with them")
check(graphics.newTexture({type = "canvas", width = -1}) == nil, "a canvas needs a size")
check(graphics.newTexture("canvas") == nil and graphics.newTexture({}) == nil, "newTexture needs a typed table")
check(graphics.newTexture({type = "film"}) == nil, "unknown texture type")
check(not pcall(graphics.newTexture, {type = "image"}), "an image texture needs a filename")
local huge = graphics.newTexture({type = "canvas", pixelWidth = 1e12, pixelHeight = 4})
check(huge and huge.pixelWidth <= 16384, "a huge canvas is clamped to the largest texture")
huge:releaseSelf()

-- Outlines of an image's opaque area; the image read for it alone is let go at once, while
-- the next frame still creates its texture.
local outline = graphics.newOutline(1, "halfmask.png")
check(outline and #outline >= 8 and #outline % 2 == 0, "the outline of a square")
check(graphics.newOutline(1, sheet, 2) ~= nil, "the outline of a frame")
check(graphics.newOutline(1, true) == nil and graphics.newOutline(1, {}) == nil, "no outline of a boolean or a table")
check(graphics.newOutline(1, "missing.png") == nil, "no outline of a missing file")

local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 2 then
		print("display images checks passed")
	end
end)
