-- A text field in the middle of the content, which is the middle of the window whatever
-- the window's size: prints one "input:" line per "userInput" event and per key the game
-- hears.
local function say(...)
	print("input: " .. table.concat({ ... }, " "))
end

local field = native.newTextField(160, 240, 200, 40)
field.placeholder = "Your name"
field:addEventListener("userInput", function(event)
	if event.phase == "editing" then
		say("userInput editing", event.startPosition, event.numDeleted, event.newCharacters,
			"[" .. event.oldText .. "]", "[" .. event.text .. "]")
	else
		say("userInput", event.phase, "[" .. field.text .. "]")
	end
end)
Runtime:addEventListener("key", function(event)
	say("key", event.phase, event.keyName)
end)

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 2 then
		say("ready")
	end
end)
