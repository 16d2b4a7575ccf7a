local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 2 then
		local missing
		missing.field = 1
	elseif frames == 5 then
		print("still running after the error")
	end
end)
