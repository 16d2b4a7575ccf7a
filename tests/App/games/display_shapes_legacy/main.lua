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

-- The widget library in legacy mode: widgets are not anchored on their children, left and top
-- name the group's own origin, colours go to bytes, and the scroll limits lose half the view.
local widget = require("widget")
check(widget._isLegacy, "the widget library sees legacy mode")
local button = widget.newButton({ left = 20, top = 40, width = 200, height = 60, shape = "rect", label = "Legacy" })
check(not button.anchorChildren, "a legacy widget is not anchored on its children")
local placed = display.newGroup()
display.newRect(placed, 0, 0, 80, 40)
placed.anchorX, placed.anchorY = 0.5, 0.5
widget._calculatePosition(placed, { left = 30, top = 70 })
check(placed.x == 30 and placed.y == 70, "left and top ignore the anchors: " .. placed.x .. ", " .. placed.y)
widget._calculatePosition(placed, { x = 5, y = 6 })
check(placed.x == 5 and placed.y == 6, "x and y place the group as given")
local bytes = widget._convertColorToV1({ 1, 0.5, 0, 0.2 })
check(bytes[1] == 255 and bytes[2] == 127.5 and bytes[3] == 0 and bytes[4] == 51, "colours to bytes")
check(widget._convertColorToV1("red") == "red", "a colour that is not a table is kept")
check(widget._colour({ 1, 1, 1 })[1] == 255, "the widgets' colours are bytes in legacy mode")
local momentum = require("widget_momentumScrolling")
check(momentum._isLegacy, "momentum scrolling sees legacy mode")
local view = { _height = 100, _width = 60, _topPadding = 10, _bottomPadding = 0, _leftPadding = 4, _rightPadding = 0,
	_scrollHeight = 300, _scrollWidth = 200 }
momentum:_computeLimits(view)
check(view._bottomLimit == 10 - 50 and view._upperLimit == -300 + 100 - 0 - 50, string.format(
	"vertical limits lose half the view's height: %g, %g", view._bottomLimit, view._upperLimit))
check(view._rightLimit == 4 - 30 and view._leftLimit == -200 + 60 - 0 - 30, string.format(
	"horizontal limits lose half its width: %g, %g", view._rightLimit, view._leftLimit))

print("display shapes checks passed")
