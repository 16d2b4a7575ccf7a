print("hello from the prints game", 42, nil, true)
local frames = 0
Runtime:addEventListener("enterFrame", function(event)
	frames = frames + 1
	if frames == 10 then
		print("enterFrame ran " .. frames .. " times, last frame " .. event.frame)
	end
end)
