-- Bunnymark for the peer engine, written the way its users write it: a table of
-- positions, one love.graphics.draw per picture.
local params = require("params")
local n, variant = params.n, params.variant
local warm, frames = params.warm, params.frames

local state = params.seed
local function random()
	state = (state * 1103515245 + 12345) % 2147483648
	return state / 2147483648
end

local width, height = 800, 600
local gravity = 0.5
local image, quads
local bunnies = {}
local spin = variant == "rotalpha"
local frame = 0
local started

function love.load()
	if variant == "sheet" then
		image = love.graphics.newImage("bunnies.png")
		quads = {}
		for i = 0, 7 do
			quads[i + 1] = love.graphics.newQuad(i * 26, 0, 26, 37, image:getDimensions())
		end
	elseif variant == "tiny" then
		image = love.graphics.newImage("dot.png")
	else
		image = love.graphics.newImage("bunny.png")
	end
	for i = 1, n do
		bunnies[i] = { x = random() * width, y = random() * height * 0.5, vx = random() * 10 - 5, vy = random() * 10 - 5 }
	end
end

function love.update()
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

function love.draw()
	local draw, setColor = love.graphics.draw, love.graphics.setColor
	for i = 1, n do
		local b = bunnies[i]
		local r = 0
		if spin then
			r = math.rad((frame + i) % 360)
			setColor(1, 1, 1, 0.5 + 0.5 * ((frame + i) % 60) / 60)
		end
		if quads then
			draw(image, quads[(i - 1) % 8 + 1], b.x, b.y, r)
		else
			draw(image, b.x, b.y, r)
		end
	end
	frame = frame + 1
	if frame == warm then
		started = love.timer.getTime()
		io.write("bunnymark warm\n")
		io.stdout:flush()
	elseif frame == warm + frames then
		local seconds = love.timer.getTime() - started
		io.write(string.format("bunnymark done %d %s %.2f\n", n, variant, frames / seconds))
		io.stdout:flush()
		love.event.quit()
	end
end
