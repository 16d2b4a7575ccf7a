-- The hello sample: prints a line, catches an error with pcall and prints it, counts
-- frames, uses the dependency modules and the timer and transition libraries, and draws
-- text and shapes that move; a tap (or a click) sends the ball there, the arrow keys move it.
print("Hello from Orvane")

local ok, message = pcall(function()
  error("this error is caught")
end)
print("pcall returned " .. tostring(ok) .. ": " .. message)

local frames = 0
local function onEnterFrame(event)
  frames = frames + 1
  if frames % 30 == 0 then
    print(string.format("%d frames, %.1f seconds", frames, event.time / 1000))
  end
end
Runtime:addEventListener("enterFrame", onEnterFrame)

-- Dependency modules: a table of high scores kept with sqlite3 in the documents
-- folder, the sample's folder listed with lfs, and the socket library.
do
  local found, sqlite3 = pcall(require, "sqlite3")
  if not found then
    print("sqlite3 is not available: " .. tostring(sqlite3))
  else
    local path = ":memory:"
    if system and system.pathForFile and system.DocumentsDirectory then
      path = system.pathForFile("highscores.db", system.DocumentsDirectory) or path
    end
    local db = assert(sqlite3.open(path))
    db:exec("CREATE TABLE IF NOT EXISTS scores (name TEXT, points INTEGER)")
    local insert = db:prepare("INSERT INTO scores (name, points) VALUES (?, ?)")
    insert:bind_values("hello", math.random(100, 999))
    insert:step()
    insert:finalize()
    print("High scores:")
    for name, points in db:urows("SELECT name, points FROM scores ORDER BY points DESC LIMIT 3") do
      print(string.format("  %-8s %d", name, points))
    end
    db:close()
  end

  local hasLfs, lfs = pcall(require, "lfs")
  if hasLfs then
    local folder = debug.getinfo(1, "S").source:match("^@(.*)/[^/]*$") or "."
    local names = {}
    for name in lfs.dir(folder) do
      if name ~= "." and name ~= ".." then
        names[#names + 1] = name
      end
    end
    table.sort(names)
    print("The sample's folder holds: " .. table.concat(names, ", "))
  end

  local hasSocket, socket = pcall(require, "socket")
  print(hasSocket and ("socket loaded: " .. tostring(socket._VERSION)) or ("socket is not available: " .. tostring(socket)))
end

-- Time-based libraries: a repeating timer and a transition of a plain table's fields,
-- each printing how far it has come.
do
  timer.performWithDelay(250, function(event)
    print(string.format("timer fired %d of 4 times at %.0f ms", event.count, event.time))
  end, 4)

  local ball = { x = 0, y = 100, alpha = 1 }
  local lastPrinted = -1
  local function report()
    local step = math.floor(ball.x / 25)
    if step ~= lastPrinted then
      lastPrinted = step
      print(string.format("ball at x = %.1f, y = %.1f, alpha = %.2f", ball.x, ball.y, ball.alpha))
    end
  end
  Runtime:addEventListener("enterFrame", report)
  transition.to(ball, {
    x = 100,
    y = 20,
    alpha = 0.5,
    time = 1000,
    transition = easing.outQuad,
    onComplete = function(target)
      Runtime:removeEventListener("enterFrame", report)
      print(string.format("ball arrived at x = %.1f, y = %.1f, alpha = %.2f", target.x, target.y, target.alpha))
    end,
  })
end

-- The display list: a gradient sky, a title, a group of shapes that turns and breathes, a
-- line drawn point by point, and a ball that follows taps and the arrow keys.
do
  local width, height = 320, 480
  local sky = display.newRect(width / 2, height / 2, width, height)
  sky.fill = { type = "gradient", color1 = { 0.1, 0.15, 0.35 }, color2 = { 0.45, 0.2, 0.5 }, direction = "down" }

  local badge = display.newGroup()
  badge.x, badge.y = width / 2, 150
  local ring = display.newCircle(badge, 0, 0, 70)
  ring:setFillColor(1, 0.8, 0.2)
  ring.strokeWidth = 6
  ring:setStrokeColor(1, 1, 1, 0.8)
  local card = display.newRoundedRect(badge, 0, 0, 80, 80, 14)
  card:setFillColor(0.2, 0.6, 0.9)
  local star = {}
  for i = 0, 9 do
    local radius = (i % 2 == 0) and 30 or 13
    local angle = math.pi * i / 5 - math.pi / 2
    star[#star + 1] = radius * math.cos(angle)
    star[#star + 1] = radius * math.sin(angle)
  end
  local starShape = display.newPolygon(badge, 0, 0, star)
  starShape:setFillColor(1, 1, 1)

  local wave = display.newLine(20, 330, 40, 320)
  for x = 60, 300, 20 do
    wave:append(x, 330 + 12 * math.sin(x / 25))
  end
  wave:setStrokeColor(0.6, 1, 0.7)
  wave.strokeWidth = 4

  local title = display.newText({ text = "Hello from Orvane", x = width / 2, y = 40, font = native.systemFontBold, fontSize = 26 })
  title:setFillColor(1, 0.95, 0.8)
  local hint = display.newText("Tap, click or use the arrow keys to move the ball", width / 2, 460, width - 20, 0, native.systemFont, 12)
  hint:setFillColor(0.85, 0.85, 1)

  local ball = display.newCircle(width / 2, 410, 18)
  ball:setFillColor(0.95, 0.35, 0.3)
  ball.blendMode = "add"

  local turns = 0
  Runtime:addEventListener("enterFrame", function()
    turns = turns + 1
    badge.rotation = turns * 2
    local scale = 1 + 0.06 * math.sin(turns / 8)
    badge.xScale, badge.yScale = scale, scale
  end)
  Runtime:addEventListener("tap", function(event)
    transition.to(ball, { x = event.x, y = event.y, time = 300, transition = easing.outQuad })
  end)
  Runtime:addEventListener("key", function(event)
    if event.phase == "down" then
      local step = { left = { -20, 0 }, right = { 20, 0 }, up = { 0, -20 }, down = { 0, 20 } }
      local move = step[event.keyName]
      if move then
        ball.x, ball.y = ball.x + move[1], ball.y + move[2]
      end
    end
  end)
  print("the display list holds " .. display.getCurrentStage().numChildren .. " objects")
end
