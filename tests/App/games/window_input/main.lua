-- Prints one "input:" line per event the window delivers, so the test can compare the
-- sequence; checks that a key press is heard before the next frame runs.
local function say(...)
	print("input: " .. table.concat({ ... }, " "))
end

local function at(event)
	return string.format("%d,%d", math.floor(event.x + 0.5), math.floor(event.y + 0.5))
end

local frame = 0
local keyFrame
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 2 then
		say("ready")
	end
	if keyFrame then
		if frame ~= keyFrame + 1 then
			error("a key waited " .. (frame - keyFrame) .. " frames")
		end
		keyFrame = nil
	end
end)

Runtime:addEventListener("touch", function(event)
	say("touch", event.phase, at(event), "from", string.format("%d,%d", event.xStart, event.yStart))
end)
Runtime:addEventListener("drag", function(event)
	say("drag", at(event))
end)
Runtime:addEventListener("tap", function(event)
	say("tap", event.numTaps, at(event))
end)
Runtime:addEventListener("key", function(event)
	keyFrame = keyFrame or frame
	local modifiers = (event.isShiftDown and " shift" or "") .. (event.isCtrlDown and " ctrl" or "")
	say("key", event.phase, event.keyName .. modifiers)
end)
Runtime:addEventListener("character", function(event)
	say("character", event.character)
end)
Runtime:addEventListener("resize", function()
	say("resize")
end)
Runtime:addEventListener("system", function(event)
	say("system", event.type)
end)
