-- Pictures side by side in one frame, some with an effect whose parameter is per-vertex data:
-- plain ones batch with small vertices, the others carry their data to the shader, and each
-- draws its own colour wherever it falls in the frame. The run fails at the first failed check.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function expectColor(x, y, want, what)
	local c
	display.colorSample(x, y, function(event)
		c = event
	end)
	local ok = true
	for i, channel in ipairs({ "r", "g", "b" }) do
		ok = ok and math.abs(c[channel] - want[i]) <= 0.04
	end
	check(ok, string.format("%s at %d,%d drew %.3f %.3f %.3f, wanted %.3f %.3f %.3f", what, x, y, c.r, c.g, c.b,
		want[1], want[2], want[3]))
end

-- A generator draws the picture's own vertices, which carry the data into the batch.
graphics.defineEffect({
	category = "generator", name = "lift",
	vertexData = { { name = "lift", default = 0, index = 1 } },
	fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	return OrvaneColorScale( vec4( 1.0, OrvaneVertexUserData.y, 0.0, 1.0 ) );
}
]],
})

-- A red gradient is a textured fill, as a picture's is.
local function picture(x, y, lift)
	local rect = display.newRect(x, y, 20, 20)
	rect.fill = { type = "gradient", color1 = { 1, 0, 0 }, color2 = { 1, 0, 0 } }
	if lift then
		rect.fill.effect = "generator.custom.lift"
		rect.fill.effect.lift = lift
	end
	return rect
end

local RED, YELLOW = { 1, 0, 0 }, { 1, 1, 0 }
-- Drawn in this order: plain, lifted, plain, lifted by 0, lifted, plain.
local cases = {
	{ 15, 15, nil, RED, "a plain picture" },
	{ 45, 15, 1, YELLOW, "a picture with vertex data" },
	{ 75, 15, nil, RED, "a plain picture after it" },
	{ 15, 45, 0, RED, "vertex data of 0" },
	{ 45, 45, 1, YELLOW, "vertex data again" },
	{ 75, 45, nil, RED, "the last plain picture" },
}
for _, case in ipairs(cases) do
	picture(case[1], case[2], case[3])
end
-- Many plain pictures after them, one batch.
for i = 0, 99 do
	picture(5 + (i % 10) * 10, 75 + math.floor(i / 10) * 0.5, nil)
end
for _, case in ipairs(cases) do
	expectColor(case[1], case[2], case[4], case[5])
end
expectColor(50, 80, RED, "the plain pictures drawn last")

-- Changed later, the data follows; set back to 0 the picture draws as a plain one.
local changed = picture(85, 90, 1)
expectColor(85, 90, YELLOW, "a lifted picture")
changed.fill.effect.lift = 0
expectColor(85, 90, RED, "its vertex data set back to 0")
print("display vertex data checks passed")
