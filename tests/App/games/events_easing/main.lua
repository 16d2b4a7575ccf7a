-- Easing functions against values worked out by hand from the equations (d = 1, b = 0,
-- c = 1 unless given); the run fails at the first failed check.
local cases = {
	{ "linear", 0.3, 0.3 },
	{ "inQuad", 0.5, 0.25 },
	{ "outQuad", 0.5, 0.75 },
	{ "inOutQuad", 0.25, 0.125 },
	{ "outInQuad", 0.25, 0.375 },
	{ "outInQuad", 0.75, 0.625 },
	{ "inOutCubic", 0.25, 0.0625 },
	{ "outCubic", 0.5, 0.875 },
	{ "inQuart", 0.5, 0.0625 },
	{ "outQuint", 0.5, 0.96875 },
	{ "inSine", 0.5, 0.2928932188134524 },
	{ "inOutSine", 0.25, 0.1464466094067262 },
	{ "inExpo", 0, 0 },
	{ "inExpo", 0.5, 0.03025 },
	{ "outExpo", 0.5, 0.96875 },
	{ "outExpo", 1, 1 },
	{ "inOutExpo", 0.25, 0.015125 },
	{ "inOutExpo", 0.75, 0.9848671874999999 },
	{ "inCirc", 0.5, 0.1339745962155614 },
	{ "inBack", 0.5, -0.0876975 },
	{ "outBack", 0.5, 1.0876975 },
	{ "outElastic", 0.25, 0.9116116523516815 },
	{ "inElastic", 0.5, -0.015625 },
	{ "inElastic", 1, 1 },
	{ "outBounce", 0.3, 0.680625 },
	{ "inBounce", 0.3, 0.069375 },
	{ "outBounce", 1, 1 },
}

for _, case in ipairs(cases) do
	local name, t, expected = case[1], case[2], case[3]
	local value = easing[name](t, 1, 0, 1)
	if math.abs(value - expected) > 1e-9 then
		error(string.format("check failed: easing.%s(%g) is %.12g, not %.12g", name, t, value, expected))
	end
end

-- Start and change are honoured, and the loop goes there and back.
local d = 400
for _, case in ipairs({
	{ easing.continuousLoop(d / 4, d, 0, 10), 5 },
	{ easing.continuousLoop(3 * d / 4, d, 0, 10), 5 },
	{ easing.continuousLoop(d / 2, d, 0, 10), 10 },
	{ easing.linear(100, 400, 20, -8), 18 },
	{ easing.outQuad(400, 400, 20, -8), 12 },
}) do
	if math.abs(case[1] - case[2]) > 1e-9 then
		error("check failed: got " .. case[1] .. ", not " .. case[2])
	end
end

for _, family in ipairs({ "Quad", "Cubic", "Quart", "Quint", "Sine", "Expo", "Circ", "Elastic", "Back", "Bounce" }) do
	for _, form in ipairs({ "in", "out", "inOut", "outIn" }) do
		local f = easing[form .. family]
		if type(f) ~= "function" or math.abs(f(0, 1, 3, 2) - 3) > 1e-2 or math.abs(f(1, 1, 3, 2) - 5) > 1e-2 then
			error("check failed: " .. form .. family .. " does not run from b to b + c")
		end
	end
end
print("easing checks passed")
