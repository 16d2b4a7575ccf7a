-- The display's read-only properties of a 320 x 480 content area zoomed evenly onto a 640 x 1200
-- pixel screen: scaled by 2.5, so 256 content units of its width show, from x = 32.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function near(a, b)
	return type(a) == "number" and math.abs(a - b) < 1e-3
end

local expected = {
	contentWidth = 320, contentHeight = 480, contentCenterX = 160, contentCenterY = 240,
	contentScaleX = 0.4, contentScaleY = 0.4, screenOriginX = 32, screenOriginY = 0,
	viewableContentWidth = 256, viewableContentHeight = 480, actualContentWidth = 256, actualContentHeight = 480,
	pixelWidth = 640, pixelHeight = 1200,
}
for key, value in pairs(expected) do
	check(near(display[key], value), key .. " is " .. tostring(display[key]) .. ", expected " .. value)
end
local topPixels, bottomPixels = 141 * 1200 / 2532, 102 * 1200 / 2532
check(near(display.safeScreenOriginX, 32), "safe origin x")
check(near(display.safeScreenOriginY, topPixels * 0.4), "safe origin y")
check(near(display.safeActualContentHeight, 480 - (topPixels + bottomPixels) * 0.4), "safe height")
check(near(display.safeActualContentWidth, 256), "safe width")
print("zoomEven properties checks passed")
