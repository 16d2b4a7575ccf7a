-- Boxes settling on a ground: N dynamic 10 × 10 boxes in rows above a static ground, one
-- fixed 1/60 s step a frame, each box drawn where its body is.
-- params.lua (written by the compare script) gives n, warm and frames.
local params = require("params")
local n, warm, frames = params.n, params.warm, params.frames

local physics = require("physics")
physics.start()
physics.setScale(30)
physics.setGravity(0, 9.8)
physics.setTimeStep(1 / 60)

local ground = display.newRect(400, 590, 800, 20)
physics.addBody(ground, "static")
local columns = 50
for i = 0, n - 1 do
	local box = display.newRect(150 + (i % columns) * 10, 560 - math.floor(i / columns) * 10.5, 10, 10)
	box:setFillColor(0.9, 0.6, 0.2)
	physics.addBody(box, "dynamic", { density = 1, friction = 0.3, bounce = 0 })
end

local frame, started = 0, nil
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == warm then
		started = system.getTimer()
		io.write("physics warm\n")
		io.stdout:flush()
	elseif frame == warm + frames then
		local seconds = (system.getTimer() - started) / 1000
		io.write(string.format("physics done %d %.2f\n", n, frames / seconds))
		io.stdout:flush()
	end
end)
