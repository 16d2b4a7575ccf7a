-- Lists the names a game reaches: each library's functions and values, the keys of every
-- object kind's property table (logged by the player while "_properties" is read, with
-- ORVANE_LIST_PROPERTY_NAMES set), widget and scene methods. check_reference.py reads it.
local function names(page, prefix, t)
	local keys = {}
	for k in pairs(t) do
		if type(k) == "string" and not k:find("^_") then keys[#keys + 1] = k end
	end
	table.sort(keys)
	for _, k in ipairs(keys) do print("name " .. page .. " " .. prefix .. k) end
end

local function properties(page, object)
	print("page " .. page)
	local _ = object._properties
	print("page none")
end

for _, lib in ipairs({"display", "graphics", "native", "system", "timer", "transition", "easing", "media",
	"audio", "crypto", "store", "network", "physics", "json", "composer", "widget"}) do
	names(lib, lib .. ".", require(lib))
	_G[lib] = require(lib)
end
for _, lib in ipairs({"lfs", "socket", "sqlite3"}) do
	names("bundled", lib .. ".", require(lib))
end
for _, plugin in ipairs({"plugin.notifications.v2", "plugin.gamecenter", "plugin.reviewPopUp", "plugin.permission",
	"plugin.onDemandResources", "plugin.iCloud"}) do
	local ok, lib = pcall(require, plugin)
	if ok and type(lib) == "table" then
		names("plugins", plugin .. "|", lib)
		-- Game services keep their calls in sub-tables (achievements, turnbased …).
		for key, value in pairs(lib) do
			if type(key) == "string" and type(value) == "table" then names("plugins", plugin .. "|" .. key .. ".", value) end
		end
	end
end

-- Every kind of display object, one of each; the image kinds use a picture saved here.
local dot = display.newRect(0, 0, 8, 8)
display.save(dot, {filename = "dot.png", baseDir = system.TemporaryDirectory})
dot:removeSelf()
local dir = system.TemporaryDirectory
properties("display-objects", display.newRect(0, 0, 10, 10))
properties("display-objects", display.newCircle(0, 0, 5))
properties("display-objects", display.newRoundedRect(0, 0, 10, 10, 2))
properties("display-objects", display.newPolygon(0, 0, {0, 0, 10, 0, 5, 8}))
properties("display-objects", display.newLine(0, 0, 10, 10))
properties("display-objects", display.newText("text", 0, 0, native.systemFont, 12))
properties("display-objects", display.newEmbossedText("text", 0, 0, native.systemFont, 12))
properties("display-objects", display.newGroup())
properties("display-objects", display.newContainer(10, 10))
properties("display-objects", display.newSnapshot(10, 10))
properties("display-objects", display.getCurrentStage())
properties("display-objects", display.newImage("dot.png", dir))
properties("display-objects", display.newMesh({vertices = {0, 0, 10, 0, 0, 10}}))
properties("display-objects", display.newEmitter({maxParticles = 4, duration = -1, particleLifespan = 1,
	textureFileName = "dot.png"}, dir))
local sheet = graphics.newImageSheet("dot.png", dir, {width = 2, height = 2, numFrames = 4})
properties("display-objects", display.newSprite(sheet, {name = "run", start = 1, count = 4}))
local canvas = graphics.newTexture({type = "canvas", width = 8, height = 8})

physics.start()
local body = display.newRect(0, 0, 10, 10)
physics.addBody(body, "dynamic")
properties("physics", body)
local particles = physics.newParticleSystem({filename = "dot.png", baseDir = dir})
if particles then properties("physics", particles) end

-- A widget's methods are fields of its group.
local button = widget.newButton({label = "b"})
for k, v in pairs(button) do
	if type(k) == "string" and type(v) == "function" and not k:find("^_") then print("name widget button:" .. k) end
end
print("api names listed")
native.requestExit()
