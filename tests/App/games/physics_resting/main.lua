-- A red box falls onto a static white line and comes to rest on it.
local physics = require("physics")
physics.start()

local ground = display.newLine(10, 140, 110, 140)
ground.strokeWidth = 4
ground:setStrokeColor(1, 1, 1)
physics.addBody(ground, "static", { friction = 0.5 })

local box = display.newRect(60, 30, 20, 20)
box:setFillColor(1, 0, 0)
physics.addBody(box, { density = 1, friction = 0.5 })

local landed = false
box:addEventListener("collision", function(event)
	if event.phase == "began" and not landed then
		landed = true
		print("the box landed on the line")
	end
end)

local rested = false
Runtime:addEventListener("enterFrame", function(event)
	if not rested and landed and not box.isAwake then
		rested = true
		print(string.format("the box came to rest at %.0f, %.0f, turned %.0f degrees", box.x, box.y, box.rotation))
	end
end)
