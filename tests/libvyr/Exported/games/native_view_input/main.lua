-- A plug-in's native view, 200 x 200 in the middle of the content (the middle of the window):
-- the view logs what it hears; the game prints one "input:" line per touch phase and key it
-- hears itself.
local function say(...)
	print("input: " .. table.concat({ ... }, " "))
end

local background = display.newRect(160, 240, 320, 480)
background:setFillColor(0.1)
background:addEventListener("touch", function(event)
	if event.phase == "began" or event.phase == "ended" then
		say("game touch", event.phase)
	end
	return true
end)
Runtime:addEventListener("key", function(event)
	say("game key", event.phase, event.keyName)
end)

require("sdknative").newView(60, 140, 200, 200)

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 2 then
		say("ready")
	end
end)
