-- Bounce: balls dropped into a box bounce off its walls and each other with a click;
-- the button drops another ball. Physics, sound and a widget from a script.
local physics = require("physics")
local widget = require("widget")

-- The click is made here: a short decaying tone written as a WAV file.
local function writeClick(filename)
	local rate, samples = 22050, 1800
	local function u32(n)
		return string.char(n % 256, math.floor(n / 256) % 256, math.floor(n / 65536) % 256, math.floor(n / 16777216))
	end
	local function u16(n)
		return string.char(n % 256, math.floor(n / 256) % 256)
	end
	local data = {}
	for i = 1, samples do
		local value = math.floor(math.sin(i * 2 * math.pi * 880 / rate) * 20000 * (1 - i / samples))
		data[i] = u16(value % 65536)
	end
	local body = table.concat(data)
	local file = assert(io.open(system.pathForFile(filename, system.TemporaryDirectory), "wb"))
	file:write("RIFF", u32(36 + #body), "WAVEfmt ", u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16),
		"data", u32(#body), body)
	file:close()
end
writeClick("click.wav")
local click = audio.loadSound("click.wav", system.TemporaryDirectory)

display.setDefault("background", 0.08, 0.1, 0.16)
physics.start()
physics.setGravity(0, 9.8)

local walls = {
	{ 160, 470, 320, 20 }, { 160, 10, 320, 20 }, { 5, 240, 10, 480 }, { 315, 240, 10, 480 },
}
for _, wall in ipairs(walls) do
	local rect = display.newRect(unpack(wall))
	rect:setFillColor(0.3, 0.35, 0.45)
	physics.addBody(rect, "static", { friction = 0.3, bounce = 0.2 })
end

local bounces = 0
local balls = {}
local function onCollision(self, event)
	if event.phase == "began" then
		bounces = bounces + 1
		if click then audio.play(click) end
	end
end

local function dropBall()
	local ball = display.newCircle(60 + (#balls * 53) % 200, 60, 14)
	ball:setFillColor(1, 0.55 + (#balls % 3) * 0.15, 0.2)
	physics.addBody(ball, { density = 1, friction = 0.3, bounce = 0.7, radius = 14 })
	ball.collision = onCollision
	ball:addEventListener("collision")
	balls[#balls + 1] = ball
end

widget.newButton({
	x = 160, y = 440, width = 120, height = 34, label = "Drop a ball", shape = "roundedRect",
	fillColor = { default = { 0.2, 0.5, 1 }, over = { 0.1, 0.3, 0.8 } },
	labelColor = { default = { 1, 1, 1 }, over = { 1, 1, 1, 0.7 } },
	onRelease = dropBall,
})

dropBall()
dropBall()

-- The log says how it goes, so that a run without a window can be followed.
local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 120 then
		print(string.format("bounce: %d balls, %d bounces, the first ball at y %d, click sound %s", #balls, bounces,
			balls[1].y, click and "loaded" or "missing"))
	end
end)
