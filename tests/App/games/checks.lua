-- The checks the image games share (image_game_files copies this file beside each game's
-- main.lua). A failed check ends the run with its message, pointing at the caller's line.
local checks = {}

function checks.check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

-- The colour the last drawn frame has at a content point.
function checks.sample(x, y)
	local seen
	display.colorSample(x, y, function(event)
		seen = event
	end)
	return seen
end

function checks.expectColor(x, y, want, what)
	local c = checks.sample(x, y)
	local ok = true
	for i, channel in ipairs({ "r", "g", "b" }) do
		ok = ok and math.abs(c[channel] - want[i]) <= 0.04
	end
	checks.check(ok, string.format("%s at %.1f,%.1f drew %.3f %.3f %.3f, wanted %.3f %.3f %.3f", what, x, y, c.r, c.g,
		c.b, want[1], want[2], want[3]))
end

return checks
