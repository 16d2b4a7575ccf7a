-- Patterns: the game side of the pattern-puzzle app. It opens the menu at start; the menu sends
-- back the chosen pattern (its name and the path of its picture), which the game reads and shows
-- cell by cell, and then it asks for its levels file. The round button at the top opens the menu
-- again. Every step is printed, so a run can be followed in the log.
local json = require "json"
-- The menu bridge is linked into the patterns app alone; the plain player has no such plug-in.
local linked, bridge = pcall(require, "plugin.nativeGameCommunication")
if not linked then
  if not tostring(bridge):find("not found", 1, true) then
    error(bridge, 0)
  end
  error("this game runs under the patterns app (build/release/App/patterns),"
    .. " which brings the menus it opens", 0)
end

local width, height = 320, 480

local backdrop = display.newRect(width / 2, height / 2, width, height)
backdrop.fill = { type = "gradient", color1 = { 0.1, 0.1, 0.16 }, color2 = { 0.2, 0.16, 0.28 }, direction = "down" }

local frame = display.newRoundedRect(width / 2, height / 2 + 20, 272, 272, 10)
frame:setFillColor(0.16, 0.16, 0.22)
frame:setStrokeColor(1, 1, 1, 0.3)
frame.strokeWidth = 2

local menuButton = display.newCircle(width / 2, 48, 22)
menuButton:setFillColor(0.95, 0.55, 0.2)
for i = -1, 1 do
  local bar = display.newRect(width / 2, 48 + i * 8, 20, 3)
  bar:setFillColor(1, 1, 1)
end

local shown

local function u32(data, at)
  local a, b, c, d = data:byte(at, at + 3)
  return ((a * 256 + b) * 256 + c) * 256 + d
end

-- Reads an 8-bit RGBA PNG whose picture data is stored without compression, as the app's
-- levels are made. Answers nil and the reason for anything else.
local function readPattern(path)
  local file = io.open(path, "rb")
  if not file then
    return nil, "cannot open " .. tostring(path)
  end
  local data = file:read("*a")
  file:close()
  if data:sub(1, 8) ~= "\137PNG\r\n\26\n" then
    return nil, "not a PNG"
  end
  local at, pictureWidth, pictureHeight, parts = 9, nil, nil, {}
  while at + 8 <= #data do
    local length = u32(data, at)
    local kind = data:sub(at + 4, at + 7)
    local body = data:sub(at + 8, at + 7 + length)
    if kind == "IHDR" then
      if #body < 13 or body:byte(9) ~= 8 or body:byte(10) ~= 6 or body:byte(13) ~= 0 then
        return nil, "not an 8-bit RGBA picture"
      end
      pictureWidth, pictureHeight = u32(body, 1), u32(body, 5)
    elseif kind == "IDAT" then
      parts[#parts + 1] = body
    elseif kind == "IEND" then
      break
    end
    at = at + 12 + length
  end
  if not pictureWidth or pictureWidth < 1 or pictureHeight < 1 or pictureWidth * pictureHeight > 128 * 128 then
    return nil, "no picture of a pattern's size"
  end
  -- The zlib stream: two header bytes, then deflate blocks, here stored ones only.
  local stream, read, raw = table.concat(parts), 3, {}
  repeat
    local header = stream:byte(read)
    if not header or read + 4 > #stream then
      return nil, "truncated picture data"
    end
    if math.floor(header / 2) % 4 ~= 0 then
      return nil, "compressed picture data"
    end
    local length = stream:byte(read + 1) + stream:byte(read + 2) * 256
    raw[#raw + 1] = stream:sub(read + 5, read + 4 + length)
    read = read + 5 + length
  until header % 2 == 1
  local pixels = table.concat(raw)
  local rowBytes = pictureWidth * 4 + 1
  if #pixels < rowBytes * pictureHeight then
    return nil, "truncated picture data"
  end
  for row = 0, pictureHeight - 1 do
    if pixels:byte(row * rowBytes + 1) ~= 0 then
      return nil, "filtered picture rows"
    end
  end
  return {
    width = pictureWidth,
    height = pictureHeight,
    pixel = function(x, y)
      local i = y * rowBytes + 2 + x * 4
      return pixels:byte(i, i + 3)
    end,
  }
end

local function showPattern(id, path)
  if shown then
    shown:removeSelf()
    shown = nil
  end
  local picture, reason = readPattern(path)
  if not picture then
    print("patterns: cannot show " .. tostring(id) .. ": " .. reason)
    return
  end
  shown = display.newGroup()
  local cell = 256 / math.max(picture.width, picture.height)
  local left = width / 2 - cell * picture.width / 2
  local top = height / 2 + 20 - cell * picture.height / 2
  for y = 0, picture.height - 1 do
    for x = 0, picture.width - 1 do
      local r, g, b, a = picture.pixel(x, y)
      local square = display.newRect(shown, left + (x + 0.5) * cell, top + (y + 0.5) * cell, cell, cell)
      square:setFillColor(r / 255, g / 255, b / 255, a / 255)
    end
  end
  local r, g, b = picture.pixel(0, 0)
  print(string.format("patterns: showing %s, %dx%d, first cell %d,%d,%d", id, picture.width, picture.height, r, g, b))
end

local function openMenu()
  print("patterns: opening the menu")
  bridge.sendMessage("showMenu", json.encode({ language = "en", tab = "allPatterns", localizations = {} }))
end

bridge.listen(function(event)
  if event.type == "swiftMenuSelection" then
    local ok, chosen = pcall(json.decode, event.message or "")
    if not ok or type(chosen) ~= "table" or type(chosen.id) ~= "string" or type(chosen.image) ~= "string" then
      print("patterns: a selection that is no pattern: " .. tostring(event.message))
      return
    end
    print("patterns: chosen " .. chosen.id)
    showPattern(chosen.id, chosen.image)
    bridge.sendMessage("getLevelsFile", "")
  elseif event.type == "gameLevelsPath" then
    local file = event.message ~= "" and io.open(event.message, "rb")
    if not file then
      print("patterns: no levels file")
      return
    end
    local ok, levels = pcall(json.decode, file:read("*a"))
    file:close()
    print("patterns: levels file with " .. (ok and type(levels) == "table" and #levels or 0) .. " levels")
  elseif event.message == "home" or event.message == "menu" then
    print("patterns: back from the menu (" .. event.message .. ")")
  else
    print("patterns: heard " .. tostring(event.type) .. " " .. tostring(event.message))
  end
end)

menuButton:addEventListener("tap", function()
  openMenu()
  return true
end)

print("patterns: ready")
openMenu()
