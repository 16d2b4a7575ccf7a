-- Blue particles pour from a swaying spout into a cup made of a static chain and settle in it;
-- the grey particle image times their blue gives a blue of 200.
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

-- Every particle of the system on the screen.
local function positions()
	return water:queryRegion(0, 0, 120, 160) or {}
end

local frame = 0
local previous
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame <= 90 then
		-- The spout sways, as a poured stream does.
		for i = 0, 1 do
			water:createParticle({ flags = "fixtureContactListener", x = 50 + (frame * 7 + i * 11) % 20, y = 10,
				velocityY = 60, color = { 0, 0, 1 } })
		end
	elseif frame == 90 + 150 then
		previous = positions()
	elseif frame == 90 + 170 then
		local inside, farthest = 0, 0
		for i, p in ipairs(positions()) do
			if p.x > 20 and p.x < 100 and p.y > 50 and p.y < 140 then
				inside = inside + 1
			end
			farthest = math.max(farthest, math.abs(p.x - previous[i].x), math.abs(p.y - previous[i].y))
		end
		print(string.format("%d of %d particles in the cup", inside, water.particleCount))
		-- Settled: in two thirds of a second no particle moved a third of its width.
		print("the water settled: " .. tostring(farthest < 2))
		print("particles touched the cup: " .. tostring(touched > 0))
	end
end)
