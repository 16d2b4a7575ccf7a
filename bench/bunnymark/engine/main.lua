-- Bunnymark: N bouncing pictures moved from Lua every frame.
-- params.lua (written by the compare script) gives n, variant, warm, frames, seed.
local params = require("params")
local n, variant = params.n, params.variant
local warm, frames = params.warm, params.frames

-- The same generator as the peer's copy, so both move the same rabbits.
local state = params.seed
local function random()
	state = (state * 1103515245 + 12345) % 2147483648
	return state / 2147483648
end

local width, height = display.contentWidth or 800, display.contentHeight or 600
local gravity = 0.5

local sheet
if variant == "sheet" then
	sheet = graphics.newImageSheet("bunnies.png", { width = 26, height = 37, numFrames = 8 })
end

local bunnies = {}
for i = 1, n do
	local image
	if sheet then
		image = display.newImage(sheet, (i - 1) % 8 + 1)
	elseif variant == "tiny" then
		image = display.newImage("dot.png")
	else
		image = display.newImage("bunny.png")
	end
	image.anchorX, image.anchorY = 0, 0
	local x, y = random() * width, random() * height * 0.5
	image.x, image.y = x, y
	bunnies[i] = { image = image, x = x, y = y, vx = random() * 10 - 5, vy = random() * 10 - 5 }
end

local spin = variant == "rotalpha"
-- "objects" keeps the whole state on the display objects: positions read back from them each
-- frame, the velocities as the script's own fields on them.
local onObjects = variant == "objects"
if onObjects then
	for i = 1, n do
		local b = bunnies[i]
		b.image.vx, b.image.vy = b.vx, b.vy
		bunnies[i] = b.image
	end
end
local frame = 0
local started

local function stepObjects()
	for i = 1, n do
		local b = bunnies[i]
		local x, y, vx, vy = b.x + b.vx, b.y + b.vy, b.vx, b.vy + gravity
		if x > width then
			vx, x = -vx, width
		elseif x < 0 then
			vx, x = -vx, 0
		end
		if y > height then
			vy, y = vy * -0.85, height
			if random() > 0.5 then
				vy = vy - random() * 6
			end
		elseif y < 0 then
			vy, y = 0, 0
		end
		b.x, b.y, b.vx, b.vy = x, y, vx, vy
	end
end

local function step()
	for i = 1, n do
		local b = bunnies[i]
		local x, y, vx, vy = b.x + b.vx, b.y + b.vy, b.vx, b.vy + gravity
		if x > width then
			vx, x = -vx, width
		elseif x < 0 then
			vx, x = -vx, 0
		end
		if y > height then
			vy, y = vy * -0.85, height
			if random() > 0.5 then
				vy = vy - random() * 6
			end
		elseif y < 0 then
			vy, y = 0, 0
		end
		b.x, b.y, b.vx, b.vy = x, y, vx, vy
		local image = b.image
		image.x, image.y = x, y
		if spin then
			image.rotation = (frame + i) % 360
			image.alpha = 0.5 + 0.5 * ((frame + i) % 60) / 60
		end
	end
end

Runtime:addEventListener("enterFrame", function()
	if onObjects then
		stepObjects()
	else
		step()
	end
	frame = frame + 1
	if frame == warm then
		started = system.getTimer()
		io.write("bunnymark warm\n")
		io.stdout:flush()
	elseif frame == warm + frames then
		local seconds = (system.getTimer() - started) / 1000
		io.write(string.format("bunnymark done %d %s %.2f\n", n, variant, frames / seconds))
		io.stdout:flush()
	end
end)
