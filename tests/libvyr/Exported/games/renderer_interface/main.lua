-- The exported renderer interface through a compiled plug-in the player loads: external
-- textures, registrations, a command that tints the rect it follows, an effect that draws
-- itself through a raw draw with a writer that turns it blue; then the plug-in's own checks.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

-- A plug-in that calls a function the player lacks is a require error, not the end.
local loaded, message = pcall(require, "sdkmissing")
check(not loaded, "a plug-in with a missing symbol does not load")
check(message:find("undefined symbol: OrvaneNoSuchFunction", 1, true), "the loader's reason: " .. message)
print("a missing symbol is a require error")

local sdk = require("sdkrenderer")

local first = sdk.pushTexture("good")
check(first.filename == "orvane://exTex_1", "the first texture's name " .. tostring(first.filename))
local ok, err = pcall(sdk.pushTexture, "badSize")
check(not ok and err:find("TextureResourceExternal - invalid binary version for callback structure; size value isn't valid", 1, true),
	"a record of another size: " .. tostring(err))
ok, err = pcall(sdk.pushTexture, "noBitmap")
check(not ok and err:find("TextureResourceExternal - bitmap, width and height callbacks are required", 1, true),
	"a record without its bitmap: " .. tostring(err))
local second = sdk.pushTexture("good")
check(second.filename == "orvane://exTex_2", "rejected pushes take no number: " .. tostring(second.filename))
check(sdk.userData(first) == "ours", "the texture's user data")
check(sdk.userData(5) == "none", "no user data for a number")

sdk.register()

graphics.defineEffect({
	category = "filter",
	group = "sdk",
	name = "tint",
	shellTransform = "sdk.shell",
	fragment = [[
uniform P_COLOR vec4 u_Tint;
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	return OrvaneColorScale( texture2D( u_FillSampler0, texCoord ) ) * u_Tint;
}
]],
})
graphics.defineEffect({
	category = "filter",
	group = "sdk",
	name = "raw",
	dataType = "sdk.raw",
	details = { style = "soft" },
	fragment = [[
P_COLOR vec4 FragmentKernel( P_UV vec2 texCoord )
{
	return OrvaneColorScale( texture2D( u_FillSampler0, texCoord ) );
}
]],
})

-- Shown green only by the command's tint.
local tinted = sdk.newRect(30, 30, 40, 40)
tinted.fill.effect = "filter.sdk.tint"
-- Shown only by the raw draw, blue only by the writer.
local raw = display.newRect(90, 30, 40, 40)
raw:setFillColor(1, 0, 0)
raw.fill.effect = "filter.sdk.raw"
-- The plug-in's pixels: red, green / blue, white.
display.newImageRect(second.filename, second.baseDir, 40, 40):translate(30, 90)

-- The frames are replayed on a thread of their own, a frame once the next one is drawn:
-- the plug-in has the scene drawn every frame, and the checks wait for the first replay.
local frames, done = 0, false
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	check(sdk.invalidate(), "the display is invalidated")
	check(frames < 100, "the command was replayed within 100 frames")
	if not done and frames >= 3 and sdk.replayed() then
		done = true
		local failures = sdk.failures()
		check(failures == "", "the plug-in's checks: " .. failures)
		local removed, again = sdk.unregisterShell()
		check(removed and not again, "the shell transform is removed once")
		print("renderer interface checks passed")
	end
end)
