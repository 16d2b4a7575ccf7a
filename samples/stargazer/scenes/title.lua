-- The title: the best tally so far and a button to the night sky.
local composer = require("composer")
local common = require("scenes.common")

local scene = composer.newScene()
local best, demo

local function start()
  if demo then
    timer.cancel(demo)
    demo = nil
  end
  composer.gotoScene("scenes.sky", { effect = "slideLeft", time = 600, params = { stars = 6 } })
end

function scene:create()
  local view = self.view
  local back = display.newRect(view, 160, 240, 320, 480)
  back.fill = { type = "gradient", color1 = { 0.1, 0.1, 0.3 }, color2 = { 0.3, 0.15, 0.4 }, direction = "down" }
  local title = display.newText({ parent = view, text = "Stargazer", x = 160, y = 150,
    font = native.systemFontBold, fontSize = 40 })
  title:setFillColor(1, 0.9, 0.5)
  best = display.newText({ parent = view, text = "", x = 160, y = 210, fontSize = 18 })
  common.button(view, "Watch the sky", 160, 320, start)
end

function scene:show(event)
  if event.phase == "will" then
    best.text = "Best night: " .. composer.getVariable("best") .. " stars"
  elseif event.phase == "did" then
    demo = timer.performWithDelay(common.demoDelay, start)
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
