-- The display library's utilities and the graphics library's effects from a script:
-- defaults, the read-only properties, the status bar, captures, saving, colour samples,
-- statistics, profiling, custom effects, shell transforms and vertex extensions. The run
-- fails at the first failed check.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function near(a, b, tolerance)
	return type(a) == "number" and math.abs(a - b) <= (tolerance or 1e-4)
end

local function fails(pattern, f, ...)
	local ok, message = pcall(f, ...)
	check(not ok, "expected an error matching " .. pattern)
	check(string.find(tostring(message), pattern, 1, true), "error was: " .. tostring(message))
end

local function exists(path)
	local file = io.open(path, "rb")
	if file then
		file:close()
	end
	return file ~= nil
end

local function header(path, count)
	local file = io.open(path, "rb")
	if not file then
		return nil
	end
	local bytes = file:read(count)
	file:close()
	return bytes
end

-- Defaults: the table of keys, anchor clamping, clear values, colours.
do
	check(display.getDefault("graphicsCompatibility") == 2, "graphics 2 outside legacy mode")
	check(display.getDefault("isByteColorRange") == false, "colours are 0 to 1")
	check(display.getDefault("emitterScaling") == "legacy", "emitter scaling")
	check(display.getDefault(nil) == nil, "a nil key reads nothing")

	display.setDefault("isAnchorClamped", true)
	display.setDefault("anchorX", 1.5)
	check(display.getDefault("anchorX") == 1, "clamped anchor " .. display.getDefault("anchorX"))
	display.setDefault("isAnchorClamped", false)
	display.setDefault("anchorX", 1.5)
	check(display.getDefault("anchorX") == 1.5, "unclamped anchor")
	display.setDefault("anchorX", 0.5)

	display.setDefault("depthClearValue", 0.25)
	display.setDefault("depthClearValue", 2)
	check(display.getDefault("depthClearValue") == 0.25, "a clear value outside 0..1 keeps the old one")
	display.setDefault("stencilClearValue", 3)
	check(display.getDefault("stencilClearValue") == 3, "stencil clear value")

	display.setDefault("fillColor", 1, 0, 0, 0.5)
	local r, g, b, a = display.getDefault("fillColor")
	check(r == 1 and g == 0 and b == 0 and near(a, 0.5, 1 / 255), "fill colour as bytes / 255")
	display.setDefault("fillColor", 1)

	display.setDefault("magTextureFilter", "nearest")
	check(display.getDefault("magTextureFilter") == "nearest", "mag filter")
	display.setDefault("magTextureFilter", "anything")
	check(display.getDefault("magTextureFilter") == "linear", "unknown filter is linear")
	display.setDefault("textureWrapX", "mirroredRepeat")
	check(display.getDefault("textureWrapX") == "mirroredRepeat", "wrap")
	display.setDefault("textureWrapX", "bogus")
	check(display.getDefault("textureWrapX") == "clampToEdge", "unknown wrap clamps")

	for _, key in ipairs({ "skipsCulling", "isShaderCompilerVerbose", "enableStencil", "addDepthComponent" }) do
		local before = display.getDefault(key)
		display.setDefault(key, not before)
		check(display.getDefault(key) == not before, key .. " toggles")
		display.setDefault(key, before)
	end

	-- Every key of a kind set to its own value first, then all read back: a key wired to
	-- another key's setting reads the other's value.
	local distinct = {
		{ "anchorX", 0.125 }, { "anchorY", 0.375 }, { "depthClearValue", 0.5 }, { "depthComponentClearValue", 0.75 },
		{ "stencilClearValue", 5 }, { "stencilComponentClearValue", 6 },
		{ "magTextureFilter", "nearest" }, { "minTextureFilter", "linear" },
		{ "textureWrapX", "repeat" }, { "textureWrapY", "mirroredRepeat" },
	}
	local before = {}
	for _, entry in ipairs(distinct) do
		before[entry[1]] = display.getDefault(entry[1])
		display.setDefault(entry[1], entry[2])
	end
	for _, entry in ipairs(distinct) do
		check(display.getDefault(entry[1]) == entry[2], entry[1] .. " reads its own value")
		display.setDefault(entry[1], before[entry[1]])
	end
	local colors = { fillColor = 0.2, strokeColor = 0.4, lineColor = 0.6, background = 0.8 }
	local beforeColors = {}
	for key, gray in pairs(colors) do
		beforeColors[key] = { display.getDefault(key) }
		display.setDefault(key, gray)
	end
	for key, gray in pairs(colors) do
		check(near(display.getDefault(key), gray, 1 / 255), key .. " reads its own colour")
		display.setDefault(key, unpack(beforeColors[key]))
	end

	display.setDefault("timeTransform", { func = "modulo", range = 4 })
	check(display.getDefault("timeTransform").func == "modulo", "a time transform table")
	display.setDefault("timeTransform", "none")
	check(display.getDefault("timeTransform") == nil, "no time transform")
	display.setDefault("timeTransform", "default")
	check(type(display.getDefault("timeTransform")) == "table", "the default time transform is back")

	fails("display.getDefault() given invalid key (nope)", display.getDefault, "nope")
	fails("display.setDefault() given invalid key (nope)", display.setDefault, "nope", 1)
	display.setDefault("cameraSource", "front")
	display.setDefault("emitterMapping", "rescaleMean")
end

-- Read-only properties of a 320 x 480 content area on a screen of the same size.
do
	check(display.contentWidth == 320 and display.contentHeight == 480, "content size")
	check(display.contentCenterX == 160 and display.contentCenterY == 240, "content centre")
	check(display.viewableContentWidth == 320 and display.actualContentHeight == 480, "viewable and actual sizes")
	check(display.pixelWidth == 320 and display.pixelHeight == 480, "pixel size")
	check(display.contentScaleX == 1 and display.contentScaleY == 1, "content scale")
	check(display.screenOriginX == 0 and display.screenOriginY == 0, "screen origin")
	check(display.fps == 30, "frames per second")
	check(display.currentStage == display.getCurrentStage(), "current stage")
	check(display.imageSuffix == nil, "no image suffix")
	check(display.statusBarHeight == 20, "status bar height")
	check(display.stageWidth == 320, "the deprecated stage width still answers")
	check(display.noSuchProperty == nil, "other keys read nil")
	check(type(display.newRect) == "function", "functions still read as functions")

	-- The phone profile's insets (141 above, 102 below on 2532 rows) scaled to 480 rows.
	local top, left, bottom, right = display.getSafeAreaInsets()
	check(near(top, 141 * 480 / 2532, 1e-3) and left == 0 and near(bottom, 102 * 480 / 2532, 1e-3) and right == 0,
		"safe-area insets " .. top .. " " .. bottom)
	check(near(display.safeScreenOriginY, top, 1e-3) and display.safeScreenOriginX == 0, "safe origin")
	check(near(display.safeActualContentHeight, 480 - top - bottom, 1e-3), "safe height")
	check(display.safeActualContentWidth == 320, "safe width")
	check(display.topStatusBarContentHeight == math.floor(141 * 480 / 2532), "top status bar")
	display.setStatusBar(display.HiddenStatusBar)
	check(display.topStatusBarContentHeight == 0, "a hidden status bar has no height")
	display.setStatusBar(display.DefaultStatusBar)
	display.setStatusBar("dark")
end

-- Custom effects: the definition rules, listing, undefining, and one that draws.
do
	local kernel = {
		category = "filter",
		name = "greenish",
		fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	P_COLOR vec4 color = texture2D( u_FillSampler0, texCoord );
	return vec4( 0.0, color.a, 0.0, color.a );
}
]],
	}
	-- The effect system answers false even for a definition it registered; the log tells.
	check(graphics.defineEffect(kernel) == false, "a new custom effect")
	check(graphics.defineEffect(kernel) == false, "the same full name again")
	kernel.group = "mine"
	kernel.category = "generator"
	check(graphics.defineEffect(kernel) == false, "another group and category")
	check(graphics.defineEffect({ name = "nocategory" }) == false, "no category")

	local listed = {}
	for _, category in ipairs({ "filter", "generator" }) do
		for _, name in ipairs(graphics.listEffects(category)) do
			listed[category .. "." .. name] = true
		end
	end
	check(listed["filter.custom.greenish"] and listed["generator.mine.greenish"], "both definitions are listed")
	check(not listed["filter.mine.greenish"], "each in its own category")
	check(#graphics.listEffects("nonsense") == 0, "an unknown category lists nothing")

	check(graphics.undefineEffect("filter.invert") == false, "built-in effects stay")
	check(graphics.undefineEffect("generator.mine.greenish") == true, "a custom effect goes")
	check(graphics.undefineEffect("generator.mine.greenish") == false, "and is then not found")
	check(graphics.undefineEffect("bogus.x") == false, "bad category")
	check(graphics.undefineEffect(5) == false, "a number names no effect")

	graphics.defineEffect({ category = "filter", name = "broken", fragment = "this is not GLSL" })

	local rect = display.newRect(40, 40, 40, 40)
	rect:setFillColor(1, 0, 0)
	rect.fill.effect = "filter.custom.greenish"
	local broken = display.newRect(120, 40, 40, 40)
	broken:setFillColor(0, 0, 1)
	broken.fill.effect = "filter.custom.broken"
	local seen
	display.colorSample(40, 40, function(event)
		seen = event
	end)
	check(seen and seen.name == "colorSample", "the listener ran before colorSample returned")
	check(near(seen.r, 0, 0.02) and near(seen.g, 1, 0.02) and near(seen.b, 0, 0.02), string.format(
		"custom effect drew %.3f %.3f %.3f", seen.r, seen.g, seen.b))
	display.colorSample(120, 40, { colorSample = function(self, event)
		seen = event
	end })
	check(seen.x == 120 and seen.y == 40, "table listener with the point")
	-- Drawn once, the effect is loaded: a definition of the same full name is refused (logged).
	kernel.group = nil
	kernel.category = "filter"
	check(graphics.defineEffect(kernel) == false, "a loaded effect is not replaced")
	fails("bad argument #3", display.colorSample, 1, 1, {})
	rect:removeSelf()
	broken:removeSelf()
end

-- Shell transforms and vertex extensions.
do
	check(graphics.defineShellTransform({ name = "tinted", fragmentSource = {
		findAndReplace = { ["gl_FragColor = "] = { value = "gl_FragColor = 0.5 * ", priority = 2 } },
	} }) == true, "a shell transform")
	check(graphics.defineShellTransform({ name = "tinted" }) == false, "the name is taken")
	check(graphics.defineShellTransform({}) == false, "no name")
	check(graphics.defineShellTransform("x") == false, "not a table")

	check(graphics.defineVertexExtension({ name = "five", { name = "a", type = "float", componentCount = 5 } }) == false,
		"five components")
	check(graphics.defineVertexExtension({ name = "none" }) == false, "no attributes")
	check(graphics.defineVertexExtension({ name = "neg", { name = "a", type = "float", windowSize = -1 } }) == false,
		"negative window")
	fails("invalid option", graphics.defineVertexExtension, { name = "t", { name = "a", type = "double" } })
	fails("bad element #1", graphics.defineVertexExtension, { name = "t", "a" })
	check(graphics.defineVertexExtension({ name = "pair", { name = "a", type = "float", componentCount = 2 },
		{ name = "b", type = "byte", normalized = true, componentCount = 4 } }) == true, "two attributes")
	check(graphics.defineVertexExtension({ name = "pair", { name = "a", type = "float" } }) == false, "taken name")
	local many = { name = "many" }
	for i = 1, 64 do
		many[i] = { name = "a" .. i, type = "float" }
	end
	check(graphics.defineVertexExtension(many) == false, "more attributes than the renderer has")

	local gradient = graphics.newGradient({ 1, 0, 0 }, { 0, 0, 1 }, "down")
	check(gradient.type == "gradient" and gradient.direction == "down" and gradient.color1[1] == 1, "gradient table")
	check(gradient.graphicsCompatibility == nil, "no compatibility mark outside legacy mode")
	fails("table expected", graphics.newGradient, 1, {}, "down")
	fails("string expected", graphics.newGradient, {}, {})
end

-- Captures: an image object covering the captured area.
do
	local group = display.newGroup()
	local red = display.newRect(group, 100, 100, 40, 30)
	red:setFillColor(1, 0, 0)
	local image = display.capture(group)
	check(image and image._type == "ImageObject", "capture answers an image object")
	check(near(image.width * image.xScale, 40) and near(image.height * image.yScale, 30), "covers the group")
	image:removeSelf()

	-- Half of this rectangle lies left of the screen.
	local half = display.newRect(0, 200, 60, 20)
	local bounds = half.contentBounds
	local shot = display.captureBounds(bounds)
	check(near(shot.width * shot.xScale, 30) and near(shot.height * shot.yScale, 20), string.format(
		"only the visible half: %g x %g", shot.width * shot.xScale, shot.height * shot.yScale))
	shot:removeSelf()
	local offscreen = display.capture(half, { captureOffscreenArea = true })
	check(near(offscreen.width * offscreen.xScale, 60), "captureOffscreenArea keeps all of it")
	offscreen:removeSelf()
	local cropped = display.capture(half)
	check(near(cropped.width * cropped.xScale, 30), "captures are cropped to the screen by default")
	cropped:removeSelf()
	half:removeSelf()

	local screen = display.captureScreen()
	check(near(screen.width * screen.xScale, 320) and near(screen.height * screen.yScale, 480), "the whole screen")
	screen:removeSelf()
	local photo = display.captureScreen(true)
	check(photo ~= nil, "a screen saved to the photo library")
	photo:removeSelf()
	-- The host's photo library is the "Photos" folder beside the documents.
	local documents = system.pathForFile("", system.DocumentsDirectory)
	check(header(documents .. "/../Photos/IMG_0001.png", 8) == "\137PNG\r\n\26\n", "the photo library's PNG")

	fails("display.captureBounds() expects a bounds table", display.captureBounds)
	fails("but got a number", display.captureBounds, 5)
	fails("invalid or missing 'yMax' entry", display.captureBounds, { xMin = 0, yMin = 0, xMax = 1 })
	fails("invalid or missing 'xMin' entry", display.captureBounds, { xMin = 0 / 0, yMin = 0, xMax = 1, yMax = 1 })
	check(display.capture(nil) == nil, "capture of nil warns")
	check(display.captureBounds({ xMin = -50, yMin = -50, xMax = -10, yMax = -10 }) == nil, "nothing on screen")

	-- Saving: PNG keeps alpha, JPEG has none; names leaving their folder write nothing.
	display.save(group, "shot.png")
	check(header(documents .. "/shot.png", 8) == "\137PNG\r\n\26\n", "a PNG in the documents folder")
	display.save(group, { filename = "shot.JPG", baseDir = system.ResourceDirectory, jpegQuality = 0.5 })
	check(header(documents .. "/shot.JPG", 3) == "\255\216\255", "a JPEG in the documents folder")
	local translucent = display.newGroup()
	local blue = display.newRect(translucent, 200, 300, 10, 10)
	blue:setFillColor(0, 0, 1, 0.5)
	display.save(translucent, { filename = "alpha.png", baseDir = system.TemporaryDirectory })
	check(exists(system.pathForFile("alpha.png", system.TemporaryDirectory)), "PNG in the temporary folder")
	display.save(translucent, { filename = "background.png", backgroundColor = { 1, 1, 1 } })
	local text = display.newText("Saved", 100, 400, nil, 20)
	display.save(text, "text.png")
	check(header(documents .. "/text.png", 8) == "\137PNG\r\n\26\n", "a text object saved")
	text:removeSelf()
	display.save(group, "../escape.png")
	check(not exists(documents .. "/../escape.png"), "a name leaving its folder writes nothing")
	display.save(group, "shot.bmp")
	check(header(documents .. "/shot.bmp", 3) == "\255\216\255", "a name not ending in png is a JPEG")
	display.save(group, "shotPNG")
	check(header(documents .. "/shotPNG", 8) == "\137PNG\r\n\26\n", "a name ending in png is a PNG")
	display.save(group, "noextension")
	check(header(documents .. "/noextension", 3) == "\255\216\255", "a name without extension is a JPEG")
	display.save(nil, "nil.png")
	check(not exists(documents .. "/nil.png"), "nil writes nothing")
	fails("bad argument #2", display.save, group)
	translucent:removeSelf()
	group:removeSelf()
end

-- Statistics after a frame, profiling timings, draw modes.
local frames = 0
local statistics = {}
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 1 then
		display.enableStatistics(true)
		display.newRect(10, 10, 10, 10)
		display._initProfiling()
		local profile = display._allocateProfile("script")
		check(type(profile) == "number" and profile >= 3, "a profile after update and render: " .. tostring(profile))
		local handle = display._beginProfile(profile)
		check(type(handle) == "userdata", "a profile handle")
		check(display._beginProfile(profile) == nil, "an open profile does not open twice")
		display._addProfileEntry(handle, function() end)
		display._addProfileEntry(handle, {})
		display._addProfileEntry(handle, 5)
		display._addProfileEntry(io.stdout, function() end)
		display._endProfile(handle)
		display._endProfile(io.stdout)
		check(display._allocateProfile(5) == nil, "a profile needs a name")
		check(display._beginProfile(99) == nil, "no profile 99")
		local timings = {}
		local count = display.getTimings(timings, "script")
		check(count == 8 and timings[1] == "@functionListeners" and timings[5] == "@tableListeners", "timings " .. count)
		check(display.getTimings(timings, "nope") == 0, "no such profile")
		check(display.getSums(5) == 0, "sums need a table")
		display.setDrawMode("wireframe")
		display.setDrawMode("forceRender")
		display.setDrawMode("normal")
	elseif frames == 3 then
		display.getStatistics(statistics)
		check(statistics.drawCallCount >= 1 and statistics.triangleCount >= 2, "statistics after a frame: "
			.. tostring(statistics.drawCallCount))
		check(type(statistics.renderTimeCPU) == "number", "times")
		local timings = {}
		check(display.getTimings(timings, "render") > 0, "the render profile's marks")
		print("display utilities checks passed")
	end
end)
