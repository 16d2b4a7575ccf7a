local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 3 then
		print("still running after main failed")
	end
end)
error("main fails on purpose")
