-- A red game on a tablet that shares a text twice as a popover: first anchored in the upper
-- half with every arrow permitted (the arrow points up at the anchor), then, a few seconds
-- later, anchored low on the left with only the left arrow permitted.
display.newRect(240, 320, 480, 640):setFillColor(1, 0, 0)

local function share(origin, arrows)
	native.showPopup("activity", {
		items = { { type = "string", value = "Hello" } },
		origin = origin,
		permittedArrowDirections = arrows,
	})
end

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 2 then
		share({ xMin = 100, yMin = 100, xMax = 140, yMax = 120 }, "any")
		print("input: ready")
	elseif frame == 150 then
		share({ xMin = 40, yMin = 400, xMax = 60, yMax = 440 }, { "left" })
		print("input: second")
	end
end)
Runtime:addEventListener("system", function(event)
	print("input: system " .. event.type)
end)
