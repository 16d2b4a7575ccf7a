local frames = 0
Runtime:addEventListener("unhandledError", function(event)
	print("offered: " .. event.errorMessage)
end)
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 2 then
		error("a frame fails on purpose")
	elseif frames == 5 then
		print("still running after the error")
	end
end)
