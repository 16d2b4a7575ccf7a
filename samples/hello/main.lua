-- The hello sample: prints a line, catches an error with pcall and prints
-- it, and counts frames with an "enterFrame" listener.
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
