-- An extension rect that invalidates itself from its draw callback is drawn again in the next
-- frame, and only as long as it asks: nothing else in the scene changes.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local sdk = require("sdkrenderer")
sdk.register()
sdk.newRedrawingRect(8, 20, 20, 10, 10)

local frames = 0
local settled
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 30 then
		local draws, answered = sdk.redrawn()
		check(answered, "each invalidation answered 1")
		check(draws == 8, "drawn 8 frames in a row, not " .. draws)
		settled = draws
	elseif frames == 40 then
		check(sdk.redrawn() == settled, "no frame drawn once it stopped asking")
		print("invalidate in draw checks passed")
	end
end)
