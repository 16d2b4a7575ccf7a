-- Blue particles pour from a spout into a cup made of a static chain, then settle in it.
local physics = require("physics")
physics.start()

local points = { 20, 50, 30, 140, 90, 140, 100, 50 }
local outline = display.newLine(unpack(points))
outline.strokeWidth = 2
outline:setStrokeColor(1, 1, 1)
local cup = display.newRect(0, 0, 1, 1)
cup.isVisible = false
physics.addBody(cup, "static", { chain = points, connectFirstAndLastChainVertex = false })

local water = physics.newParticleSystem({ filename = "grey.png", radius = 3, imageRadius = 4 })

local touched = 0
cup:addEventListener("particleCollision", function(event)
	if event.phase == "began" then
		touched = touched + 1
	end
end)

-- Every particle of the system inside the box, as "x,y" lines rounded to whole pixels.
local function positions()
	local found = water:queryRegion(0, 0, 120, 160) or {}
	local rounded = {}
	for i, p in ipairs(found) do
		rounded[i] = string.format("%.0f,%.0f", p.x, p.y)
	end
	return found, rounded
end

local frame = 0
local previous
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame <= 90 then
		for i = 0, 1 do
			water:createParticle({ x = 56 + i * 8, y = 10, velocityY = 60, color = { 0, 0, 1 } })
		end
	elseif frame == 90 + 150 then
		previous = select(2, positions())
	elseif frame == 90 + 170 then
		local found, now = positions()
		local inside, moved = 0, 0
		for i, p in ipairs(found) do
			if p.x > 20 and p.x < 100 and p.y > 50 and p.y < 140 then
				inside = inside + 1
			end
			if now[i] ~= previous[i] then
				moved = moved + 1
			end
		end
		print(string.format("%d of %d particles in the cup, %d still moving", inside, water.particleCount, moved))
		print("particles touched the cup: " .. tostring(touched > 0))
	end
end)
