-- 10,000 display objects whose x and y are read and written each frame, beside the same
-- loop over plain Lua tables as the yardstick; prints both and their ratio.
local count = 10000
local frames = 60
local objects, plain = {}, {}
for i = 1, count do
	objects[i] = display.newGroup()
	plain[i] = { x = 0, y = 0 }
end

local function step(list)
	local start = os.clock()
	for i = 1, count do
		local o = list[i]
		o.x = o.x + 1
		o.y = o.y - 1
	end
	return os.clock() - start
end

local proxyTime, plainTime, frame = 0, 0, 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame > frames then
		return
	end
	proxyTime = proxyTime + step(objects)
	plainTime = plainTime + step(plain)
	if frame == frames then
		print(string.format("display objects: %.1f ns per object and frame", proxyTime / (count * frames) * 1e9))
		print(string.format("plain tables:    %.1f ns per object and frame", plainTime / (count * frames) * 1e9))
		print(string.format("ratio:           %.2f (goal: at most 6)", proxyTime / plainTime))
	end
end)
