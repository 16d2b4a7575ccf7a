-- Plays the stargazer sample's round trip as a player would: "Watch the sky" on the title,
-- the night (its demo taps the stars), then "Again" on the tally, back to the title. The
-- sample's scenes and main chunk are linked in from samples/stargazer.
local composer = require("composer")

-- The button whose label is text, in group or below it.
local function buttonLabelled(group, text)
	for i = 1, group.numChildren or 0 do
		local child = group[i]
		if child.text == text then
			return group
		end
		local found = child.numChildren and buttonLabelled(child, text)
		if found then
			return found
		end
	end
end

local function tap(sceneName, label)
	local button = buttonLabelled(composer.getScene(sceneName).view, label)
	assert(button, "no button '" .. label .. "' in " .. sceneName)
	print("round trip: tap '" .. label .. "' on " .. sceneName)
	button:dispatchEvent({ name = "tap", numTaps = 1, x = button.x, y = button.y })
end

-- Each step waits for its scene to be current and settled (no change moving).
local steps = {
	{ "scenes.title", "Watch the sky" },
	{ "scenes.tally", "Again" },
	{ "scenes.title" },
}
local current = 1
Runtime:addEventListener("enterFrame", function()
	local step = steps[current]
	if not step or composer.getSceneName("current") ~= step[1] or composer._touchOverlay then
		return
	end
	if step[2] then
		tap(step[1], step[2])
	else
		print("stargazer round trip passed")
	end
	current = current + 1
end)

require("sample")
