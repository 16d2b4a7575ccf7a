-- The pause overlay: a dimmed card over the sky; the night's clock and demo wait under it.
local composer = require("composer")
local common = require("scenes.common")

local scene = composer.newScene()
local demo

local function resume()
  if demo then
    timer.cancel(demo)
    demo = nil
  end
  composer.hideOverlay("fade", 300)
end

function scene:create()
  local view = self.view
  local dim = display.newRect(view, 160, 240, 320, 480)
  dim:setFillColor(0, 0, 0, 0.6)
  local card = display.newRoundedRect(view, 160, 240, 240, 180, 16)
  card:setFillColor(0.2, 0.2, 0.35)
  card:setStrokeColor(1, 0.9, 0.5)
  card.strokeWidth = 3
  display.newText({ parent = view, text = "Paused", x = 160, y = 200, font = native.systemFontBold, fontSize = 28 })
  common.button(view, "Go on", 160, 270, resume)
end

function scene:show(event)
  if event.phase == "will" then
    event.parent:pauseNight()
  elseif event.phase == "did" then
    demo = timer.performWithDelay(common.demoDelay, resume)
  end
end

function scene:hide(event)
  if event.phase == "did" then
    event.parent:resumeNight()
  end
end

scene:addEventListener("create", scene)
scene:addEventListener("show", scene)
scene:addEventListener("hide", scene)
return scene
