-- The same scene for the peer engine, written the way its users write it: a world stepped
-- by 1/60 s a frame, each box drawn as the polygon of its body's shape.
local params = require("params")
local n, warm, frames, listeners = params.n, params.warm, params.frames, params.listeners
-- "circles": the same circles without callbacks, for the share of the callbacks alone.
local circles = listeners ~= nil and listeners ~= false
listeners = listeners == true
local events = 0

local world
local boxes = {}
local frame, started = 0, nil

function love.load()
	love.physics.setMeter(30)
	world = love.physics.newWorld(0, 9.8 * 30, true)
	local ground = love.physics.newBody(world, 400, 590, "static")
	love.physics.newFixture(ground, love.physics.newRectangleShape(800, 20))
	local columns = 50
	for i = 0, n - 1 do
		local body = love.physics.newBody(world, 150 + (i % columns) * 10, 560 - math.floor(i / columns) * 10.5, "dynamic")
		local shape = circles and love.physics.newCircleShape(5) or love.physics.newRectangleShape(10, 10)
		local fixture = love.physics.newFixture(body, shape, 1)
		fixture:setFriction(0.3)
		fixture:setRestitution(0)
		boxes[#boxes + 1] = { body = body, shape = shape }
	end
	if listeners then
		world:setCallbacks(nil, nil, function(a, b, contact)
			events = events + 1
		end, function(a, b, contact, normal, tangent)
			events = events + 1
		end)
	end
end

function love.update()
	world:update(1 / 60)
end

function love.draw()
	love.graphics.setColor(0.9, 0.6, 0.2)
	for i = 1, #boxes do
		local box = boxes[i]
		if circles then
			love.graphics.circle("fill", box.body:getX(), box.body:getY(), 5)
		else
			love.graphics.polygon("fill", box.body:getWorldPoints(box.shape:getPoints()))
		end
	end
	love.graphics.rectangle("fill", 0, 580, 800, 20)
	frame = frame + 1
	if frame == warm then
		started = love.timer.getTime()
		events = 0
		io.write("physics warm\n")
		io.stdout:flush()
	elseif frame == warm + frames then
		io.write(string.format("physics done %d %.2f %.0f\n", n, frames / (love.timer.getTime() - started), events / frames))
		io.stdout:flush()
		love.event.quit()
	end
end
