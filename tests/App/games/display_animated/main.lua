-- Sprites, emitters, snapshots and containers drawn for a screenshot whose pixels the test
-- checks; the images are written beside this file by image_game_files.
local checks = require("checks")
local check = checks.check

local sheet = graphics.newImageSheet("sheet.png", { width = 16, height = 16, numFrames = 4 })

-- Top left: a sprite that has played its three-frame run to the end, on blue.
local sprite = display.newSprite(sheet, { name = "run", frames = { 2, 4, 3 }, loopCount = 1 })
sprite.x, sprite.y = 16, 16
sprite:play()

-- Top right: red particles that stay where they were born.
local emitter = display.newEmitter({ textureFileName = "mark.png", maxParticles = 300, particleLifespan = 10,
	duration = -1, startParticleSize = 12, finishParticleSize = 12, startColorRed = 1, startColorGreen = 1,
	startColorBlue = 1, startColorAlpha = 1, finishColorRed = 1, finishColorGreen = 1, finishColorBlue = 1,
	finishColorAlpha = 1, blendFuncSource = 1, blendFuncDestination = 771 })
emitter.x, emitter.y = 48, 16

-- Bottom left: a snapshot of a yellow frame on a green clear colour.
local snapshot = display.newSnapshot(24, 24)
snapshot.x, snapshot.y = 16, 48
snapshot.clearColor = { 0, 1, 0 }
local inner = display.newImageRect(sheet, 4, 8, 8)
snapshot.group:insert(inner)

-- Bottom right: a container cutting a large red image to 10 x 10.
local container = display.newContainer(10, 10)
container.x, container.y = 48, 48
display.newImageRect(container, "mark.png", 40, 40)

-- Each object's property text is one braced list: the shape's part is not braced again.
local text = display.newText("T", 0, 0, nil, 10)
local embossed = display.newEmbossedText("E", 0, 0, nil, 10)
local rect = display.newRect(0, 0, 4, 4)
for name, object in pairs({ sprite = sprite, snapshot = snapshot, image = inner, text = text, embossed = embossed,
	rect = rect }) do
	local properties = object._properties
	check(properties:sub(1, 2) == "{ " and properties:sub(-2) == " }", name .. " properties are braced: " .. properties)
	check(not properties:find(', { "', 1, true) and not properties:find("{ {", 1, true),
		name .. " properties are braced once: " .. properties)
	check(properties:find('"xScale": 1', 1, true), name .. " properties hold the display object's keys")
end
-- A text made wider and taller: its content size and bounds follow.
local function near(a, b)
	return math.abs(a - b) < 1e-3
end
local width, height = text.width, text.height
text.width, text.height = width * 2, height * 3
local bounds = text.contentBounds
check(near(text.width, width * 2) and near(text.contentWidth, width * 2), "contentWidth follows the width")
check(near(text.contentHeight, height * 3), "contentHeight follows the height")
check(near(bounds.xMax - bounds.xMin, width * 2) and near(bounds.yMax - bounds.yMin, height * 3),
	"contentBounds follow the size")
text.width = width / 2
check(near(text.contentWidth, width / 2), "a narrower text's contentWidth")
text:removeSelf()
embossed:removeSelf()
rect:removeSelf()

-- The screenshot shows whether each played as it should (the sprite's last frame is blue).
print("display animated checks passed")
