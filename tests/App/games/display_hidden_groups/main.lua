-- Groups hidden (isVisible false or alpha 0) while they are placed are drawn where they are
-- once shown; likewise groups anchored on their children follow what they hold. Frames are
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

-- A group anchored on its children: turned on, the bounds read at once are anchored ones.
do
	local group = redGroup()
	group.x, group.y = 50, 50
	group.anchorX, group.anchorY = 0, 0
	local bounds = group.contentBounds
	check(bounds.xMin == 45 and bounds.yMin == 45, string.format("not anchored on its children: from %g,%g", bounds.xMin, bounds.yMin))
	group.anchorChildren = true
	bounds = group.contentBounds
	check(bounds.xMin == 50 and bounds.yMin == 50, string.format("anchored on its children: from %g,%g", bounds.xMin, bounds.yMin))
	expectColor(55, 55, RED, "an anchored group")
	expectColor(47, 47, BLACK, "an anchored group not where it was")
	-- A child that widens the group to the left moves the anchor: the top-left corner of
	-- what it holds stays at the group's position.
	local wide = display.newRect(group, -20, 0, 10, 10)
	wide:setFillColor(1, 0, 0)
	bounds = group.contentBounds
	check(bounds.xMin == 50 and bounds.xMax == 80, string.format("widened: %g..%g", bounds.xMin, bounds.xMax))
	expectColor(52, 52, RED, "the widening child at the anchor")
	expectColor(77, 52, RED, "the first child moved right")
	expectColor(47, 52, BLACK, "nothing left of the anchor")
	-- Moved, a child moves the anchor too; turned off, the group is placed by its origin again.
	wide.x = -30
	expectColor(52, 52, RED, "the child moved further left at the anchor")
	expectColor(87, 52, RED, "the first child further right")
	group.anchorChildren = false
	bounds = group.contentBounds
	check(bounds.xMin == 15 and bounds.xMax == 55, string.format("anchoring turned off: %g..%g", bounds.xMin, bounds.xMax))
	expectColor(52, 52, RED, "the first child at the origin again")
	expectColor(22, 52, RED, "the other child left of it")
	group:removeSelf()
end

-- An anchored group two groups above a child that moves between frames follows it.
do
	local outer = display.newGroup()
	local anchored = display.newGroup()
	outer:insert(anchored)
	local inner = redGroup(anchored)
	anchored.anchorChildren = true
	anchored.anchorX, anchored.anchorY = 0, 0
	anchored.x, anchored.y = 40, 40
	expectColor(42, 42, RED, "a deep child at the anchor")
	inner[1].x = -10
	inner[1].width = 20
	expectColor(42, 42, RED, "a deep child moved and widened, at the anchor")
	expectColor(58, 42, RED, "a deep child widened to the right")
	expectColor(38, 42, BLACK, "nothing left of the anchor after a deep child moved")
	outer:removeSelf()
end

-- Moved twice or more between frames, a group and the groups above it in turns: drawn and
-- bounded where the last writes put them; likewise a rectangle, and writes a call hook sends
-- the ordinary way mixed with the short ones.
do
	local group = redGroup()
	expectColor(2, 2, RED, "a group to move twice")
	group.x, group.y = 20, 20
	group.x, group.y = 50, 30
	expectAt(group, 50, 30, "a group moved twice")
end
do
	local outer = display.newGroup()
	local inner = redGroup(outer)
	expectColor(2, 2, RED, "nested groups to move")
	outer.x = 10
	inner.x = 20
	outer.x = 30
	inner.y = 25
	inner.x = 30
	outer.y = 5
	expectAt(outer, 60, 30, "nested groups moved in turns")
end
do
	local group = redGroup()
	group.x, group.y = 40, 40
	expectColor(40, 40, RED, "a group drawn once")
	group.x = 60
	group.x = 40
	expectColor(40, 40, RED, "a group moved away and back before a frame")
	expectColor(60, 40, BLACK, "nothing where it was for a moment")
	group.x = 41
	debug.sethook(function() end, "c")
	group.x = 70
	debug.sethook()
	group.y = 10
	group.y = 80
	expectAt(group, 70, 80, "a group moved by writes of both ways")
end
do
	local square = display.newRect(20, 20, 10, 10)
	square:setFillColor(1, 0, 0)
	expectColor(20, 20, RED, "a square")
	square.x = 30
	square.x = 75
	square.y = 35
	square.y = 65
	expectColor(75, 65, RED, "a square moved twice")
	expectColor(20, 20, BLACK, "a square moved twice not where it was")
	local bounds = square.contentBounds
	check(bounds.xMin == 70 and bounds.yMin == 60, string.format("a square moved twice has content bounds from %g,%g", bounds.xMin, bounds.yMin))
	square:removeSelf()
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
