-- Shapes and lines from scripts: constructors, fills, strokes, gradients, blend modes,
-- effects and their parameters, paths and their corner offsets, lines' points, and the
-- errors of bad input. The run fails at the first failed check.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function near(a, b, tolerance)
	return type(a) == "number" and math.abs(a - b) < (tolerance or 1e-4)
end

local function fails(pattern, f, ...)
	local ok, message = pcall(f, ...)
	check(not ok, "expected an error matching " .. pattern)
	check(string.find(tostring(message), pattern, 1, true), "error was: " .. tostring(message))
end

-- Constructors place their objects and give them the default fill.
do
	local group = display.newGroup()
	local rect = display.newRect(group, 10, 20, 100, 50)
	check(rect.parent == group, "a leading group is the parent")
	check(rect.x == 10 and rect.y == 20, "rect at its centre outside legacy mode")
	check(rect._type == "ShapeObject", "rect type " .. tostring(rect._type))
	check(rect.path.type == "rect", "rect path type")
	check(rect.path.width == 100 and rect.path.height == 50, "rect path size")
	check(rect.fill.r == 1 and rect.fill.a == 1, "default fill is opaque white")
	check(rect.stroke == nil and rect.strokeWidth == 0, "no stroke yet")
	check(rect.fill == rect.fill, "one userdata per paint")
	fails("bad argument #1", display.newRect, rect, 0, 0, 1, 1)

	local circle = display.newCircle(40, 50, 12)
	check(circle.x == 40 and circle.path.type == "circle" and circle.path.radius == 12, "circle")
	circle.path.radius = 20
	check(circle.path.radius == 20, "radius writes")

	local rounded = display.newRoundedRect(0, 0, 100, 40, 5)
	check(rounded.path.type == "roundedRect" and rounded.path.radius == 5, "rounded rect")
	rounded.path.radius = 50
	check(rounded.path.radius == 20, "radius kept within half the shorter side: " .. rounded.path.radius)

	local polygon = display.newPolygon(100, 100, { 0, 0, 10, 0, 10, 10 })
	check(polygon.path.type == "polygon" and polygon.x == 100, "polygon")
	local odd = display.newPolygon(0, 0, { 0, 0, 10, 0, 10, 10, 5 })
	check(odd.path.type == "polygon", "an odd trailing number is left out")
	fails("expected an array of vertices", display.newPolygon, 0, 0, "points")

	local line = display.newLine(10, 10, 20, 10)
	check(line.x == 10 and line.y == 10, "line at its first point")
	check(line.strokeWidth == 1 and line.stroke ~= nil, "default stroke, width 1")
	local before = line.strokeVertexCount
	line:append(30, 10, 30, 20, 99)
	check(line.strokeVertexCount > before, "append adds points")
	fails("requires an even number of vertices (got 3)", display.newLine, 1, 2, 3)
	fails("requires at least 4 vertices (got 2)", display.newLine, 1, 2)
	fails("bad argument", line.append, line, "x", 1)
	for _, o in ipairs({ group, circle, rounded, polygon, odd, line }) do
		o:removeSelf()
	end
end

-- Colours, strokes and their widths.
do
	local rect = display.newRect(0, 0, 10, 10)
	rect:setFillColor(1, 0, 0)
	check(rect.fill.r == 1 and rect.fill.g == 0 and rect.fill.a == 1, "setFillColor rgb")
	rect:setFillColor(0.5)
	check(near(rect.fill.r, 127 / 255) and near(rect.fill.b, 127 / 255), "setFillColor gray")
	rect:setFillColor(0, 1, 0, 0.5)
	check(near(rect.fill.a, 127 / 255), "setFillColor alpha")
	rect.fill.r = 2
	check(rect.fill.r == 1, "components clamp high")
	rect.fill.r = -1
	check(rect.fill.r == 0, "components clamp low")
	rect.fill.g = 0 / 0
	check(rect.fill.g == 0, "NaN reads as 0")

	rect.strokeWidth = 5
	check(rect.strokeWidth == 5 and rect.innerstrokeWidth == 2, "width 5 is inner 2 and outer 3")
	check(rect.stroke ~= nil, "a width brings the default stroke")
	rect:setStrokeColor(0, 0, 1)
	check(rect.stroke.b == 1 and rect.stroke.r == 0, "setStrokeColor")
	rect.strokeWidth = -3
	check(rect.strokeWidth >= 0, "a negative width is no crash: " .. rect.strokeWidth)
	rect.strokeWidth = 0 / 0
	check(rect.strokeWidth == 0, "a NaN width is 0")
	rect.innerStrokeWidth = 2
	check(rect.innerstrokeWidth == 2, "inner width writes")

	rect.fill = { 0, 0, 1 }
	check(rect.fill.b == 1 and rect.fill.r == 0, "a colour array as fill")
	rect.fill = { 0.25, 0.5 }
	check(near(rect.fill.r, 63 / 255) and near(rect.fill.a, 127 / 255), "gray and alpha array")
	rect.fill = {}
	check(rect.fill == nil, "an empty colour table gives no fill")
	rect.fill = { type = "nosuch" }
	check(rect.fill == nil, "an unknown paint type gives no fill")
	rect.fill = 0.5
	check(near(rect.fill.g, 127 / 255), "a number is a gray fill")

	local line = display.newLine(0, 0, 10, 0)
	line.strokeWidth = 4
	check(line.strokeWidth == 4 and line.width == 4, "line width")
	line.strokeWidth = -2
	check(line.strokeWidth == 0, "a negative line width is 0")
	line.strokeWidth = 0 / 0
	check(line.strokeWidth == 0, "a NaN line width is 0")
	line:setStrokeColor(1, 0, 0)
	check(line.stroke.r == 1 and line.stroke.g == 0, "line colour")
	line.anchorSegments = true
	check(line.anchorSegments == true, "anchorSegments")
	rect:removeSelf()
	line:removeSelf()
end

-- Gradients: the ramp's ends, premultiplied, and their writes.
do
	local rect = display.newRect(0, 0, 10, 10)
	rect:setFillColor({ type = "gradient", color1 = { 1, 0, 0 }, color2 = { 0, 0, 1 } })
	local fill = rect.fill
	check(fill.r1 == 1 and fill.b1 == 0 and fill.b2 == 1 and fill.r2 == 0, "gradient ends")
	fill.r1 = 2
	check(fill.r1 == 1, "a gradient byte clamps high")
	fill.g2 = -1
	check(fill.g2 == 0, "a gradient byte clamps low")
	rect.fill = { type = "gradient", color1 = { 1, 1, 1, 0.5 }, color2 = { 0, 0, 0 }, direction = "left" }
	check(near(rect.fill.r1, 127 / 255, 0.01) and near(rect.fill.a1, 127 / 255, 0.01), "colour 1 premultiplied")
	rect.fill = { type = "gradient", color1 = { 1, 0, 0 }, color2 = { 0, 1, 0 }, direction = 30 }
	check(rect.fill.rotation == 30, "an angle turns the texture: " .. tostring(rect.fill.rotation))
	rect.fill.scaleX = 2
	check(rect.fill.scaleX == 2, "texture scale reads back")
	rect:removeSelf()
end

-- Blend modes: the named ones read back, the rest as custom or normal.
do
	local rect = display.newRect(0, 0, 10, 10)
	rect.strokeWidth = 2
	for _, name in ipairs({ "add", "screen", "multiply", "normal" }) do
		rect.blendMode = name
		check(rect.blendMode == name, "blendMode " .. name .. " reads " .. tostring(rect.blendMode))
		check(rect.stroke.blendMode == name, "the stroke follows: " .. name)
	end
	for _, name in ipairs({ "clear", "src", "dst", "srcOver", "dstOver", "srcIn", "dstIn", "srcOut", "dstOut",
		"srcAtop", "dstAtop", "xor" }) do
		rect.fill.blendMode = name
		local got = rect.fill.blendMode
		check(got == "custom" or got == "normal" or got == "add" or got == "screen" or got == "multiply",
			name .. " reads " .. tostring(got))
	end
	rect.blendMode = "bogus"
	check(rect.blendMode == "normal", "an unknown name is normal")
	rect.fill.blendMode = { srcColor = "one", dstColor = "oneMinusSrcAlpha" }
	check(rect.fill.blendMode == "normal", "premultiplied normal factors read as normal: " .. rect.fill.blendMode)
	rect.fill.blendMode = { srcColor = "zero", dstColor = "srcColor", srcAlpha = "one", dstAlpha = "one" }
	check(rect.fill.blendMode == "custom", "other factors read as custom")
	rect.fill.blendMode = { srcColor = "bogus", dstColor = "one" }
	check(rect.fill.blendMode == "custom", "an unknown colour factor changes nothing")
	rect.fill.blendEquation = "subtract"
	check(rect.fill.blendEquation == "subtract", "blendEquation")
	rect.fill.blendEquation = "bogus"
	check(rect.fill.blendEquation == "add", "an unknown equation is add")
	local line = display.newLine(0, 0, 5, 5)
	line.blendMode = "add"
	check(line.blendMode == "add", "line blend")
	rect:removeSelf()
	line:removeSelf()
end

-- Effects on fills and strokes, and their parameters.
do
	local rect = display.newRect(0, 0, 10, 10)
	check(rect.fill.effect == nil, "no effect at first")
	rect.fill.effect = "filter.grayscale"
	check(rect.fill.effect ~= nil, "an effect by name")
	rect.fill.effect = "filter.brightness"
	rect.fill.effect.intensity = 0.5
	check(near(rect.fill.effect.intensity, 0.5), "an effect's parameter")
	rect.fill.effect = "filter.nosuchEffect"
	check(rect.fill.effect == nil, "an unknown effect removes it")
	rect.fill.effect = "nosuchCategory.grayscale"
	check(rect.fill.effect == nil, "an unknown category removes it")
	rect.fill.effect = "filter.invert"
	rect.fill.effect = nil
	check(rect.fill.effect == nil, "nil removes it")
	rect.strokeWidth = 2
	rect.stroke.effect = "filter.invert"
	check(rect.stroke.effect ~= nil, "stroke effect")
	rect:removeSelf()
end

-- Rectangle corner offsets through the path.
do
	local rect = display.newRect(0, 0, 20, 20)
	local path = rect.path
	for _, key in ipairs({ "x1", "y1", "x2", "y2", "x3", "y3", "x4", "y4" }) do
		check(path[key] == 0, key .. " starts at 0")
	end
	path.x1 = -5
	path.y4 = 3
	check(path.x1 == -5 and path.y4 == 3, "offsets write")
	path.width = 40
	check(path.width == 40, "path width writes")
	local bounds = path.textureBounds
	check(type(bounds) == "table" and #bounds == 4, "texture bounds")
	rect:removeSelf()
	check(path.x1 == -5, "a removed shape keeps its path while the script holds it")
end

-- Paths and paints whose shape is gone answer nothing, even while scripts hold them.
do
	local rect = display.newRect(0, 0, 10, 10)
	local path, fill = rect.path, rect.fill
	rect:removeSelf()
	rect = nil
	collectgarbage()
	timer.performWithDelay(1, function()
		collectgarbage()
		check(path.width == nil, "a deleted shape's path answers nothing")
		check(fill.r == nil, "a deleted shape's paint answers nothing")
		print("display shapes checks passed")
	end)
end
