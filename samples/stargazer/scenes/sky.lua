-- The night sky: its stars, moon and horizon come from scenes/sky.vvscene. Each tapped star
-- counts; the night ends after a while and zooms to the tally.
local composer = require("composer")
local common = require("scenes.common")

local scene = composer.newScene()
local counter, clock, demo, nightEnds
local caught = 0
local played = false

local function tally()
  composer.setVariable("caught", caught)
  if caught > composer.getVariable("best") then
    composer.setVariable("best", caught)
  end
  composer.gotoScene("scenes.tally", { effect = "zoomOutInFade", time = 800 })
end

local function catch(star)
  if not star.isVisible then
    return
  end
  star.isVisible = false
  caught = caught + 1
  counter.text = caught .. (caught == 1 and " star" or " stars")
end

local function demoStep()
  if played then
    return
  end
  for _, star in ipairs(scene:getObjectsByTag("star")) do
    if star.isVisible then
      catch(star)
      return
    end
  end
end

function scene:create()
  -- The scene file has filled the view already: name, tag and group finders reach its objects.
  for _, star in ipairs(self:getObjectsByTag("star")) do
    star:addEventListener("tap", function()
      played = true
      catch(star)
      return true
    end)
  end
  counter = display.newText({ parent = self.view, text = "", x = 160, y = 30, font = native.systemFontBold,
    fontSize = 20 })
  local pause = common.button(self.view, "Pause", 160, 440, function()
    played = true
    composer.showOverlay("scenes.pause", { effect = "fade", time = 300, isModal = true })
  end)
  pause.xScale, pause.yScale = 0.6, 0.6
end

function scene:show(event)
  if event.phase == "will" then
    caught = 0
    counter.text = "0 stars"
    for _, star in ipairs(self:getObjectsByTag("star")) do
      star.isVisible = true
    end
    local moon = self:getObjectByName("moon")
    transition.to(moon, { y = moon.y - 10, time = 1500, iterations = 0, transition = easing.continuousLoop })
  elseif event.phase == "did" then
    clock = 0
    nightEnds = timer.performWithDelay(500, function()
      clock = clock + 1
      if clock == 4 and not played then
        composer.showOverlay("scenes.pause", { effect = "fade", time = 300, isModal = true })
      end
      if clock >= 14 then
        tally()
      end
    end, 0)
    demo = timer.performWithDelay(700, demoStep, 0)
  end
end

-- The overlay holds the night while it is shown.
function scene:pauseNight()
  timer.pause(nightEnds)
  timer.pause(demo)
end

function scene:resumeNight()
  timer.resume(nightEnds)
  timer.resume(demo)
end

function scene:hide(event)
  if event.phase == "will" then
    timer.cancel(nightEnds)
    timer.cancel(demo)
    transition.cancel(self:getObjectByName("moon"))
  end
end

scene:addEventListener("create", scene)
scene:addEventListener("show", scene)
scene:addEventListener("hide", scene)
return scene
