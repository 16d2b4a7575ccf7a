-- Catch: stars fall from the sky; move the basket with the mouse (drag or click) or the
-- left and right arrow keys and catch them. Each catch lights a lamp in the row at the
-- top; a missed star puts one out; the line below counts catches and wins. Light all ten
-- to win; the game then starts over.
local width, height = 320, 480
local lampCount = 10

local sky = display.newRect(width / 2, height / 2, width, height)
sky.fill = { type = "gradient", color1 = { 0.05, 0.07, 0.2 }, color2 = { 0.2, 0.1, 0.3 }, direction = "down" }

local lamps = {}
for i = 1, lampCount do
  local lamp = display.newCircle(18 + (i - 1) * 31.5, 24, 10)
  lamp:setFillColor(0.25, 0.25, 0.3)
  lamp:setStrokeColor(1, 1, 1, 0.4)
  lamp.strokeWidth = 2
  lamps[i] = lamp
end

local basket = display.newGroup()
basket.x, basket.y = width / 2, height - 40
local bowl = display.newRoundedRect(basket, 0, 0, 70, 22, 8)
bowl:setFillColor(0.9, 0.6, 0.2)
local rim = display.newRect(basket, 0, -12, 80, 5)
rim:setFillColor(1, 0.85, 0.5)

local starPoints = {}
for i = 0, 9 do
  local radius = (i % 2 == 0) and 12 or 5
  local angle = math.pi * i / 5 - math.pi / 2
  starPoints[#starPoints + 1] = radius * math.cos(angle)
  starPoints[#starPoints + 1] = radius * math.sin(angle)
end

local stars = {}
local lit = 0
local speed = 2
local caughtCount, wins = 0, 0

local score = display.newText({ text = "", x = width / 2, y = 56, font = native.systemFont, fontSize = 14 })
score:setFillColor(0.85, 0.85, 1)
local function showScore()
  score.text = string.format("caught %d   won %d", caughtCount, wins)
end
showScore()

local function showLamps()
  for i, lamp in ipairs(lamps) do
    if i <= lit then
      lamp:setFillColor(1, 0.9, 0.3)
    else
      lamp:setFillColor(0.25, 0.25, 0.3)
    end
  end
end

local function dropStar()
  local star = display.newPolygon(math.random(20, width - 20), -20, starPoints)
  star:setFillColor(1, 1, 0.6)
  star.blendMode = "add"
  star.spin = math.random(-4, 4)
  stars[#stars + 1] = star
end

local function win()
  print("all " .. lampCount .. " lamps lit: you win")
  wins = wins + 1
  showScore()
  for _, lamp in ipairs(lamps) do
    transition.to(lamp, { xScale = 1.6, yScale = 1.6, time = 200, iterations = 4, transition = easing.continuousLoop })
  end
  lit = 0
  speed = 2
  timer.performWithDelay(900, showLamps)
end

local frame = 0
Runtime:addEventListener("enterFrame", function()
  frame = frame + 1
  if frame % 45 == 0 then
    dropStar()
  end
  for i = #stars, 1, -1 do
    local star = stars[i]
    star.y = star.y + speed
    star.rotation = star.rotation + star.spin
    local caught = math.abs(star.x - basket.x) < 40 and math.abs(star.y - (basket.y - 10)) < 14
    if caught or star.y > height + 20 then
      if caught then
        lit = lit + 1
        speed = speed + 0.2
        caughtCount = caughtCount + 1
        showScore()
      elseif lit > 0 then
        lit = lit - 1
      end
      display.remove(star)
      table.remove(stars, i)
      showLamps()
      if lit == lampCount then
        win()
      end
    end
  end
end)

local function moveTo(x)
  basket.x = math.max(40, math.min(width - 40, x))
end

Runtime:addEventListener("touch", function(event)
  moveTo(event.x)
end)

local held = {}
Runtime:addEventListener("key", function(event)
  if event.keyName == "left" or event.keyName == "right" then
    held[event.keyName] = event.phase == "down"
  end
end)
Runtime:addEventListener("enterFrame", function()
  if held.left then
    moveTo(basket.x - 6)
  end
  if held.right then
    moveTo(basket.x + 6)
  end
end)

print("Catch the falling stars: drag the basket or use the arrow keys")
