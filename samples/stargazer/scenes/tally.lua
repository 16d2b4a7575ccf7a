-- The tally: the night's stars, then back to the title.
local composer = require("composer")
local common = require("scenes.common")

local scene = composer.newScene()
local result, demo

local function back()
  if demo then
    timer.cancel(demo)
    demo = nil
  end
  composer.gotoScene("scenes.title", { effect = "fromTop", time = 600 })
end

function scene:create()
  local view = self.view
  local backdrop = display.newRect(view, 160, 240, 320, 480)
  backdrop:setFillColor(0.15, 0.1, 0.25)
  display.newText({ parent = view, text = "The night is over", x = 160, y = 150, font = native.systemFontBold,
    fontSize = 26 })
  result = display.newText({ parent = view, text = "", x = 160, y = 210, fontSize = 20 })
  result:setFillColor(1, 0.9, 0.5)
  common.button(view, "Again", 160, 320, back)
end

function scene:show(event)
  if event.phase == "will" then
    result.text = "You saw " .. composer.getVariable("caught") .. " stars fall"
  elseif event.phase == "did" then
    demo = timer.performWithDelay(common.demoDelay, back)
  end
end

function scene:hide(event)
  if event.phase == "will" and demo then
    timer.cancel(demo)
    demo = nil
  end
end

scene:addEventListener("create", scene)
scene:addEventListener("show", scene)
scene:addEventListener("hide", scene)
return scene
