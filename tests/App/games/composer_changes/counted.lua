-- A scene module that counts how often it runs, so tests see when it is required anew.
local composer = require("composer")
counted_runs = (counted_runs or 0) + 1
local scene = composer.newScene()
scene:addEventListener("create", function()
	display.newRect(scene.view, 160, 240, 40, 40)
end)
return scene
