-- The low-memory rule: the host's "memoryWarning" (sent by the player's option before frame
-- 4) purges the oldest scene of a history of more than two; then the rule's other branches
-- with warnings dispatched here. The run fails at the first failed check.
local composer = require("composer")
composer.isDebug = true

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local destroyed = {}
for _, name in ipairs({ "first", "second", "third" }) do
	local scene = composer.newScene(name)
	scene:addEventListener("create", function()
		display.newRect(scene.view, 10, 10, 10, 10)
	end)
	scene:addEventListener("destroy", function()
		destroyed[#destroyed + 1] = name
	end)
end

local warnings = 0
Runtime:addEventListener("memoryWarning", function()
	warnings = warnings + 1
end)

local function warn()
	Runtime:dispatchEvent({ name = "memoryWarning" })
end

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 1 then
		composer.gotoScene("first")
		composer.gotoScene("second")
		-- Two scenes in the history: nothing is purged.
		warn()
		check(#destroyed == 0, "two scenes are kept")
		composer.gotoScene("third")
	elseif frame == 5 then
		check(warnings == 2, "the host sent one warning: " .. warnings)
		check(table.concat(destroyed, " ") == "first", "the oldest lost its view")
		check(composer.getScene("first") and composer.getScene("first").view == nil, "recycled, not forgotten")
		check(table.concat(composer.loadedSceneModules, " ") == "second third", "history without it")
		-- The oldest is the current scene: it stays.
		composer.gotoScene("first")
		composer.gotoScene("second")
		composer.gotoScene("third")
		composer.gotoScene("first")
		check(table.concat(composer.loadedSceneModules, " ") == "second third first", "history order")
		composer.gotoScene("second")
		composer.loadedSceneModules = { "second", "third", "first" }
		warn()
		check(#destroyed == 1, "the current scene is never purged")
		composer.recycleOnLowMemory = false
		warn()
		composer.recycleOnSceneChange = true
		warn()
		check(#destroyed == 1, "nothing purged while disabled")
		print("composer memory checks passed")
	end
end)
