-- A red game with the game service's access point: its badge is drawn in the top leading
-- corner, then in the bottom trailing one with highlights, where the test clicks it to open
-- the dashboard. Presses elsewhere still reach the game.
local gamecenter = require("plugin.gamecenter")
display.newRect(160, 240, 320, 480):setFillColor(1, 0, 0)

gamecenter.accessPoint.setLocation("topLeading")
gamecenter.accessPoint.setActive(true)

Runtime:addEventListener("touch", function(event)
	if event.phase == "began" then
		print("input: touch began")
	end
end)

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 2 then
		print("input: ready")
	end
end)
Runtime:addEventListener("key", function(event)
	if event.phase == "up" and event.keyName == "m" then
		gamecenter.accessPoint.setLocation("bottomTrailing")
		gamecenter.accessPoint.setShowHighlights(true)
		print("input: moved")
	end
end)
Runtime:addEventListener("system", function(event)
	print("input: system " .. event.type)
end)
