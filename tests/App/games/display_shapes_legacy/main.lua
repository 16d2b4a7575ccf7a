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

print("display shapes checks passed")
