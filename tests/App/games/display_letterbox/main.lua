-- The display's read-only properties of a letterboxed 321 x 480 content area on a 642 x 1200
-- pixel screen: content is scaled by 2 and centred, leaving 60 content units above and below.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function near(a, b)
	return type(a) == "number" and math.abs(a - b) < 1e-3
end

local expected = {
	contentWidth = 321, contentHeight = 480, contentCenterX = 160.5, contentCenterY = 240,
	contentScaleX = 0.5, contentScaleY = 0.5, screenOriginX = 0, screenOriginY = -60,
	viewableContentWidth = 321, viewableContentHeight = 480, actualContentWidth = 321, actualContentHeight = 600,
	pixelWidth = 642, pixelHeight = 1200,
}
for key, value in pairs(expected) do
	check(near(display[key], value), key .. " is " .. tostring(display[key]) .. ", expected " .. value)
end

-- The phone's insets at 1200 rows, in pixels, then in content units.
local topPixels, bottomPixels = 141 * 1200 / 2532, 102 * 1200 / 2532
local top, left, bottom, right = display.getSafeAreaInsets()
check(near(top, topPixels * 0.5) and left == 0 and near(bottom, bottomPixels * 0.5) and right == 0, "insets")
check(near(display.safeScreenOriginX, 0), "safe origin x")
check(near(display.safeScreenOriginY, topPixels * 0.5 - 60), "safe origin y " .. display.safeScreenOriginY)
check(near(display.safeActualContentWidth, 321), "safe width")
check(near(display.safeActualContentHeight, 600 - (topPixels + bottomPixels) * 0.5), "safe height")
check(display.topStatusBarContentHeight == math.floor(topPixels) * 0.5, "status bar in content units")
check(display.bottomStatusBarContentHeight == 0, "no bottom status bar")
print("letterbox properties checks passed")
