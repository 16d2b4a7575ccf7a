-- A letterboxed game: the content is red with a green circle in its middle, the bars are
-- the stage's black. It says what the display reports after each resize and where taps land.
display.newRect(100, 150, 200, 300):setFillColor(1, 0, 0)
display.newCircle(100, 150, 50):setFillColor(0, 1, 0)

local function round(value)
	return math.floor(value + 0.5)
end

local function report(what)
	print(string.format("input: %s actual %d %d origin %d %d", what, round(display.actualContentWidth),
		round(display.actualContentHeight), round(display.screenOriginX), round(display.screenOriginY)))
end

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 2 then
		report("ready")
	end
end)
Runtime:addEventListener("resize", function()
	report("resize")
end)
Runtime:addEventListener("tap", function(event)
	print(string.format("input: tap %d %d", round(event.x), round(event.y)))
end)
Runtime:addEventListener("system", function(event)
	print("input: system " .. event.type)
end)
