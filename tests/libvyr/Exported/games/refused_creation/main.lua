-- Images and image rects whose plug-in refuses them in its creation callback: each call is
-- a Lua error the game catches, and nothing made for the object is left behind (the
-- sanitizer build checks for leaks at exit).
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local sdk = require("sdkrenderer")
sdk.register()
local texture = sdk.pushTexture("good")
for _ = 1, 3 do
	local made, message = pcall(sdk.newRefusedImage, texture.filename, texture.baseDir)
	check(not made and message:find("the plug-in refused the object", 1, true), "a refused image: " .. tostring(message))
	made, message = pcall(sdk.newRefusedImageRect, texture.filename, texture.baseDir, 20, 20)
	check(not made and message:find("the plug-in refused the object", 1, true), "a refused image rect: " .. tostring(message))
end
check(display.getCurrentStage().numChildren == 0, "no refused object is on the stage")
texture:releaseSelf()
print("refused creation checks passed")
