-- Draws nothing, so every pixel of its frames is the stage's clear colour.
local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 5 then
		print("screen game ran 5 frames")
	end
end)
