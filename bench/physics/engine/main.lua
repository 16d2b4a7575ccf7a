-- Boxes settling on a ground: N dynamic 10 × 10 boxes in rows above a static ground, one
-- fixed 1/60 s step a frame, each box drawn where its body is.
-- params.lua (written by the compare script) gives n, warm and frames; with listeners, the
-- bodies are circles of radius 5 and "preCollision" and "postCollision" listeners count every
-- event (the listener-heavy scene).
local params = require("params")
local n, warm, frames, listeners = params.n, params.warm, params.frames, params.listeners
-- "circles": the same circles without listeners, for the share of the listeners alone.
local circles = listeners ~= nil and listeners ~= false
listeners = listeners == true

local physics = require("physics")
physics.start()
physics.setScale(30)
physics.setGravity(0, 9.8)
physics.setTimeStep(1 / 60)

local ground = display.newRect(400, 590, 800, 20)
physics.addBody(ground, "static")
local columns = 50
for i = 0, n - 1 do
	local x, y = 150 + (i % columns) * 10, 560 - math.floor(i / columns) * 10.5
	local box = circles and display.newCircle(x, y, 5) or display.newRect(x, y, 10, 10)
	box:setFillColor(0.9, 0.6, 0.2)
	physics.addBody(box, "dynamic", { density = 1, friction = 0.3, bounce = 0, radius = circles and 5 or nil })
end

local events = 0
if listeners then
	Runtime:addEventListener("preCollision", function(event)
		events = events + 1
	end)
	Runtime:addEventListener("postCollision", function(event)
		events = events + 1
	end)
end

local frame, started = 0, nil
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == warm then
		started = system.getTimer()
		events = 0
		io.write("physics warm\n")
		io.stdout:flush()
	elseif frame == warm + frames then
		local seconds = (system.getTimer() - started) / 1000
		io.write(string.format("physics done %d %.2f %.0f\n", n, frames / seconds, events / frames))
		io.stdout:flush()
	end
end)
