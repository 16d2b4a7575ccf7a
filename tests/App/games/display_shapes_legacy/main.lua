-- Shapes in legacy graphics mode: constructors place by the top-left corner, colours are bytes.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local rect = display.newRect(0, 0, 100, 50)
check(rect.x == 50 and rect.y == 25, "legacy rect centred at (50, 25): " .. rect.x .. ", " .. rect.y)
rect:setFillColor(255, 0, 0)
check(rect.fill.r == 1 and rect.fill.g == 0, "colour bytes")
local rounded = display.newRoundedRect(10, 10, 20, 20, 4)
check(rounded.x == 20 and rounded.y == 20, "legacy rounded rect")
local circle = display.newCircle(10, 10, 5)
check(circle.x == 10, "circles keep their centre")
local polygon = display.newPolygon(0, 0, { 0, 0, 10, 0, 10, 10 })
check(polygon ~= nil, "polygon made, with a warning")

-- Defaults and gradients speak bytes in legacy mode; a capture's top-left corner is the origin.
check(display.getDefault("graphicsCompatibility") == 1 and display.getDefault("isByteColorRange"), "legacy mode")
display.setDefault("fillColor", 255, 128, 0)
local r, g, b, a = display.getDefault("fillColor")
check(r == 255 and g == 128 and b == 0 and a == 255, "default colours as bytes")
check(graphics.newGradient({ 255 }, { 0 }, "up").graphicsCompatibility == 1, "legacy gradient table")
local shot = display.captureBounds({ xMin = 10, yMin = 20, xMax = 50, yMax = 40 })
check(shot.width == 40 and shot.height == 20 and shot.x == 20 and shot.y == 10, string.format(
	"capture of the bounds from the origin: %g x %g at %g, %g", shot.width, shot.height, shot.x, shot.y))

print("display shapes checks passed")
