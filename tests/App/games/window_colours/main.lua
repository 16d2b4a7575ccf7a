-- Red above, blue below and a green square in the top-left corner, so the test can tell
-- from the window's pixels that frames reach it whole and the right way up.
display.newRect(160, 120, 320, 240):setFillColor(1, 0, 0)
display.newRect(160, 360, 320, 240):setFillColor(0, 0, 1)
display.newRect(10, 10, 20, 20):setFillColor(0, 1, 0)

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 2 then
		print("input: ready")
	end
end)
Runtime:addEventListener("resize", function()
	print("input: resize")
end)
Runtime:addEventListener("system", function(event)
	print("input: system " .. event.type)
end)
