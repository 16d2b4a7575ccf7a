-- Groups hidden (isVisible false or alpha 0) while they are placed are drawn where they are
-- once shown. Frames are
-- drawn between steps by sampling pixels; the run fails at the first failed check.
local widget = require("widget")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function sample(x, y)
	local seen
	display.colorSample(x, y, function(event)
		seen = event
	end)
	return seen
end

local function expectColor(x, y, want, what)
	local c = sample(x, y)
	local ok = math.abs(c.r - want[1]) <= 0.04 and math.abs(c.g - want[2]) <= 0.04 and math.abs(c.b - want[3]) <= 0.04
	check(ok, string.format("%s: %d,%d drew %.3f %.3f %.3f, wanted %.3f %.3f %.3f", what, x, y, c.r, c.g, c.b, want[1],
		want[2], want[3]))
end

local RED, BLACK = { 1, 0, 0 }, { 0, 0, 0 }

-- A group holding a red 10 x 10 square around its origin.
local function redGroup(parent)
	local group = display.newGroup()
	if parent then
		parent:insert(group)
	end
	local square = display.newRect(group, 0, 0, 10, 10)
	square:setFillColor(1, 0, 0)
	return group
end

-- Shown at (x, y) and nowhere else (the origin, where a stale matrix would put it).
local function expectAt(group, x, y, what)
	expectColor(x, y, RED, what .. " drawn where it is")
	expectColor(2, 2, BLACK, what .. " not drawn at the origin")
	local bounds = group.contentBounds
	check(bounds.xMin == x - 5 and bounds.yMin == y - 5, string.format("%s has content bounds from %g,%g", what, bounds.xMin, bounds.yMin))
	group:removeSelf()
end

-- Hidden, moved while frames are drawn, then shown.
do
	local group = redGroup()
	expectColor(2, 2, RED, "a group at the origin")
	group.isVisible = false
	expectColor(2, 2, BLACK, "a hidden group")
	group.x, group.y = 50, 40
	expectColor(50, 40, BLACK, "a hidden group moved")
	group.isVisible = true
	expectAt(group, 50, 40, "a group moved while hidden")
end

-- Made hidden, placed, then shown.
do
	local group = redGroup()
	group.isVisible = false
	group.x, group.y = 30, 60
	expectColor(30, 60, BLACK, "a group made hidden")
	group.isVisible = true
	expectAt(group, 30, 60, "a group made hidden and shown")
end

-- Alpha 0, placed, then 1.
do
	local group = redGroup()
	group.alpha = 0
	group.x, group.y = 70, 20
	expectColor(70, 20, BLACK, "a transparent group")
	group.alpha = 1
	expectAt(group, 70, 20, "a group placed while transparent")
end

-- A hidden group inside a hidden group, both moved; the outer shown first, then the inner.
do
	local outer = display.newGroup()
	local inner = redGroup(outer)
	outer.isVisible, inner.isVisible = false, false
	expectColor(2, 2, BLACK, "hidden groups")
	outer.x, outer.y = 20, 10
	inner.x, inner.y = 30, 30
	expectColor(50, 40, BLACK, "hidden groups moved")
	outer.isVisible = true
	expectColor(50, 40, BLACK, "the inner group still hidden")
	inner.x = 40
	expectColor(60, 40, BLACK, "the inner group moved again while hidden")
	inner.isVisible = true
	expectAt(outer, 60, 40, "a nested group shown")
end

-- A button made transparent and faded in comes up where it was placed.
local button = widget.newButton({ label = "", shape = "rect", width = 20, height = 10,
	fillColor = { default = { 1, 0, 0 }, over = { 1, 0, 0 } } })
button.alpha = 0
button.x, button.y = 60, 70
expectColor(60, 70, BLACK, "a transparent button")
transition.to(button, { alpha = 1, time = 100 })

local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 12 then
		expectColor(60, 70, RED, "a button faded in drawn where it is")
		expectColor(2, 2, BLACK, "a button faded in not drawn at the origin")
		local bounds = button.contentBounds
		check((bounds.xMin + bounds.xMax) / 2 == 60 and (bounds.yMin + bounds.yMax) / 2 == 70,
			string.format("a button faded in has content bounds %g,%g..%g,%g", bounds.xMin, bounds.yMin, bounds.xMax, bounds.yMax))
		print("display groups checks passed")
	end
end)
