-- The game asks to exit at its fifth frame: the run ends there, as closing the window does,
-- and the game hears applicationExit.
local lastFrame = 0
Runtime:addEventListener("system", function(event)
	if event.type == "applicationExit" then
		print("applicationExit after frame " .. lastFrame)
	end
end)
Runtime:addEventListener("enterFrame", function(event)
	lastFrame = event.frame
	if event.frame == 5 then
		print("asking to exit at frame 5")
		native.requestExit()
	elseif event.frame > 6 then
		print("still running at frame " .. event.frame)
	end
end)
