-- Sprites, emitters, snapshots and containers drawn for a screenshot whose pixels the test
-- checks; the images are written beside this file by image_game_files.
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

local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 6 then
		assert(sprite.frame == 3 and not sprite.isPlaying, "the sprite ran to its end: " .. sprite.frame)
		assert(emitter.state == "playing")
		print("display animated checks passed")
	end
end)
