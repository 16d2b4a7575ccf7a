-- A scene module that fails while it runs.
local composer = require("composer")
local scene = composer.newScene()
local settings = nil
scene.level = settings.level
return scene
