-- Effects whose parameters are uniforms, drawn through display objects: every built-in one
-- and a custom one, each parameter change followed by the pixels; uniform effects side by
-- side in one frame, each drawn with its own values. The run fails at the first failed check.
local checks = require("checks")
local check, expectColor = checks.check, checks.expectColor

local RED, GREEN, BLUE, YELLOW, MAGENTA, WHITE, BLACK =
	{ 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 1, 1, 0 }, { 1, 0, 1 }, { 1, 1, 1 }, { 0, 0, 0 }
local ZERO16 = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }
local dim = 1 / math.sqrt(3) -- a white normal map's light from straight above

graphics.defineEffect({
	category = "filter", name = "tint",
	uniformData = { { name = "tint", type = "vec4", default = { 1, 0, 0, 1 }, index = 0 } },
	fragment = [[
uniform P_COLOR vec4 u_UserData0;
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	return OrvaneColorScale( texture2D( u_FillSampler0, texCoord ) * u_UserData0 );
}
]],
})
graphics.defineEffect({
	category = "generator", name = "pulse", isTimeDependent = true,
	uniformData = { { name = "color", type = "vec4", default = { 0, 1, 0, 1 }, index = 0 } },
	fragment = [[
uniform P_COLOR vec4 u_UserData0;
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	return OrvaneColorScale( u_UserData0 + 0.0 * fract( u_TotalTime ) );
}
]],
})
-- Declares one parameter and reads a second slot, which no draw of its own fills.
graphics.defineEffect({
	category = "filter", name = "partial",
	uniformData = { { name = "color", type = "vec4", default = { 1, 0, 0, 1 }, index = 0 } },
	fragment = [[
uniform P_COLOR vec4 u_UserData0;
uniform P_COLOR vec4 u_UserData1;
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	return OrvaneColorScale( texture2D( u_FillSampler0, texCoord ) * ( u_UserData0 + u_UserData1 ) );
}
]],
})

-- Each case: the effect, the fill (a composite for the composite effects), then steps of
-- parameters to set and the colour wanted at a point after each.
local cases = {
	{ "generator.checkerboard",
		{ { xStep = 1, yStep = 1, color1 = { 0, 1, 0, 1 } }, 50, 50, GREEN },
		{ { color1 = { 1, 0, 1, 1 } }, 50, 50, MAGENTA },
		{ { xStep = 2, color2 = { 0, 0, 1, 1 } }, 75, 50, BLUE } },
	{ "generator.linearGradient",
		{ { color1 = { 0, 1, 0, 1 }, color2 = { 0, 1, 0, 1 } }, 50, 50, GREEN },
		{ { color1 = { 1, 0, 0, 1 }, color2 = { 0, 0, 1, 1 }, position1 = { 0, 0 }, position2 = { 1, 0 } }, 2, 50, RED },
		{ {}, 98, 50, BLUE } },
	{ "generator.radialGradient",
		{ { color1 = { 1, 1, 0, 1 }, color2 = { 1, 1, 0, 1 } }, 50, 50, YELLOW },
		{ { color1 = { 1, 0, 0, 1 }, color2 = { 0, 0, 1, 1 }, center_and_radiuses = { 0.5, 0.5, 0.1, 0.2 } }, 50, 50, RED },
		{ {}, 5, 5, BLUE } },
	{ "generator.perlinNoise",
		{ { color1 = { 0, 1, 0, 1 }, color2 = { 0, 1, 0, 1 } }, 30, 60, GREEN },
		{ { color1 = { 1, 1, 0, 1 }, color2 = { 1, 1, 0, 1 }, scale = 3 }, 30, 60, YELLOW } },
	{ "generator.stripes",
		{ { periods = { 1, 0, 0, 0 } }, 50, 50, WHITE },
		{ { periods = { 0, 1, 0, 0 } }, 50, 50, BLACK } },
	{ "filter.chromaKey",
		{ { color = { 1, 1, 1, 1 } }, 50, 50, BLACK },
		{ { color = { 1, 0, 0, 1 } }, 50, 50, WHITE } },
	{ "filter.colorMatrix",
		{ { coefficients = ZERO16, bias = { 1, 0, 0, 1 } }, 50, 50, RED },
		{ { bias = { 0, 0, 1, 1 } }, 50, 50, BLUE } },
	{ "filter.colorPolynomial",
		{ { coefficients = { 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 } }, 50, 50, GREEN },
		{ { coefficients = { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 } }, 50, 50, RED } },
	{ "filter.duotone",
		{ { lightColor = { 0, 1, 0, 1 } }, 50, 50, GREEN },
		{ { lightColor = { 1, 0, 1, 1 } }, 50, 50, MAGENTA } },
	{ "filter.iris",
		{ { aperture = 1 }, 50, 50, WHITE },
		{ { aperture = 0 }, 50, 50, BLACK } },
	{ "filter.linearWipe",
		{ { progress = 0 }, 50, 50, WHITE },
		{ { progress = 1 }, 50, 50, BLACK } },
	{ "filter.radialWipe",
		{ { progress = 0 }, 75, 50, WHITE },
		{ { progress = 1 }, 75, 50, BLACK } },
	{ "filter.step",
		{ { higherColor = { 0, 1, 0, 1 } }, 50, 50, GREEN },
		{ { higherThreshold = 1.5, lowerColor = { 1, 0, 0, 1 } }, 50, 50, RED } },
	{ "composite.normalMapWith1DirLight", composite = true,
		{ { dirLightColor = { 1, 0, 0, 1 }, dirLightDirection = { 0, 0, 1 } }, 50, 50, { dim, 0, 0 } },
		{ { ambientLightIntensity = 1 }, 50, 50, WHITE } },
	{ "composite.normalMapWith1PointLight", composite = true,
		{ { pointLightColor = { 0, 1, 0, 1 }, pointLightPos = { 0.5, 0.5, 1 }, attenuationFactors = { 1, 0, 0 } }, 50, 50, { 0, dim, 0 } },
		{ { ambientLightIntensity = 1 }, 50, 50, WHITE } },
	{ "filter.custom.tint",
		{ {}, 50, 50, RED },
		{ { tint = { 0, 0, 1, 1 } }, 50, 50, BLUE } },
}

for _, case in ipairs(cases) do
	local name = case[1]
	local rect = display.newRect(50, 50, 100, 100)
	if case.composite then
		rect.fill = { type = "composite", paint1 = { 1, 1, 1 }, paint2 = { 1, 1, 1 } }
	end
	rect.fill.effect = name
	check(rect.fill.effect ~= nil, name .. " is set")
	for i, step in ipairs(case) do
		if i > 1 then
			for key, value in pairs(step[1]) do
				rect.fill.effect[key] = value
			end
			expectColor(step[2], step[3], step[4], name .. " step " .. (i - 1))
		end
	end
	-- Taken off again, the plain white fill shows.
	rect.fill.effect = nil
	expectColor(50, 50, WHITE, name .. " removed")
	rect:removeSelf()
end

-- Side by side in one frame: each draw has its own values, whatever was drawn before it,
-- two objects with one effect included.
local left = display.newRect(25, 25, 50, 50)
left.fill.effect = "generator.custom.pulse"
local right = display.newRect(75, 25, 50, 50)
right.fill.effect = "generator.checkerboard"
right.fill.effect.xStep, right.fill.effect.yStep = 1, 1
right.fill.effect.color1 = { 1, 0, 0, 1 }
local below = display.newRect(25, 75, 50, 50)
below.fill.effect = "generator.checkerboard"
below.fill.effect.xStep, below.fill.effect.yStep = 1, 1
below.fill.effect.color1 = { 0, 0, 1, 1 }
local plain = display.newRect(75, 75, 50, 50)
plain:setFillColor(1, 1, 0)
local partial = display.newRect(50, 50, 10, 10)
partial.fill.effect = "filter.custom.partial"
expectColor(50, 50, RED, "a slot no parameter fills, after checkerboards that fill it")
expectColor(25, 25, GREEN, "a time-dependent effect")
expectColor(75, 25, RED, "a checkerboard after it")
expectColor(25, 75, BLUE, "a second checkerboard with its own colour")
expectColor(75, 75, YELLOW, "a plain fill after them")
right.fill.effect.color1 = { 1, 0, 1, 1 }
left.fill.effect.color = { 1, 1, 0, 1 }
expectColor(75, 25, MAGENTA, "the checkerboard changed")
expectColor(25, 25, YELLOW, "the time-dependent effect changed")
expectColor(25, 75, BLUE, "the other checkerboard kept")

local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 3 then
		print("display effects checks passed")
	end
end)
