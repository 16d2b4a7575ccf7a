-- A blue game whose frames fail from the fifth on, with a message long enough to wrap.
display.newRect(160, 240, 320, 480):setFillColor(0, 0, 1)

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 2 then
		print("input: ready")
	end
	if frame >= 5 then
		error("frame " .. frame .. " fails on purpose, with a message long enough to need more than one line")
	end
end)
Runtime:addEventListener("system", function(event)
	print("input: system " .. event.type)
end)
