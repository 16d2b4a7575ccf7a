-- Display-object properties read and written from Lua, beside the same loops over plain Lua
-- tables as the yardstick: on 10,000 objects and on one object, reads, writes, both, and a
-- script's own field kept on the object, and one read or one write a loop step. Each frame runs
-- every case once on both sides, the order turned every frame, timed by the wall clock (the
-- socket library's: a counted run's system.getTimer is its frame clock). Prints per case the
-- ratio of the least times of either side over the frames: on a machine with more work than
-- cores a loop that loses its core midway reads longer, the longer loop more often, and which
-- loop of a frame ran first moves a frame's own ratio, so the frames' medians are not shown.
-- The least times may come from different moments, though, and a shared host whose speed
-- moves within a run gives one side a fast moment the other lacks; so it prints beside them
-- the in-frame ratio: the ratio of the sides' sums over two frames in a row (one of each
-- order, a few milliseconds apart), the median of those pairs.
local count = 10000
local frames = 60

local objects, plain = {}, {}
for i = 1, count do
	objects[i] = display.newGroup()
	objects[i].vx = 0
	plain[i] = { x = 0, y = 0, vx = 0 }
end
local oneObject, onePlain = {}, {}
for i = 1, count do
	oneObject[i] = objects[1]
	onePlain[i] = plain[1]
end

local sink = 0
local cases = {
	{
		name = "read x, y",
		run = function(list)
			local s = 0
			for i = 1, count do
				local o = list[i]
				s = s + o.x + o.y
			end
			sink = sink + s
		end,
	},
	{
		name = "write x, y",
		run = function(list)
			for i = 1, count do
				local o = list[i]
				o.x = i
				o.y = -i
			end
		end,
	},
	{
		name = "x = x + 1, y = y - 1",
		run = function(list)
			for i = 1, count do
				local o = list[i]
				o.x = o.x + 1
				o.y = o.y - 1
			end
		end,
	},
	{
		name = "own field vx = vx + 1",
		run = function(list)
			for i = 1, count do
				local o = list[i]
				o.vx = o.vx + 1
			end
		end,
	},
	-- One access a step, so that the loop's own cost is not spread over two.
	{
		name = "read x",
		read = true,
		run = function(list)
			local s = 0
			for i = 1, count do
				s = s + list[i].x
			end
			sink = sink + s
		end,
	},
	{
		name = "write x",
		run = function(list)
			for i = 1, count do
				list[i].x = i
			end
		end,
	},
}
cases[1].read = true

local wallClock = require("socket").gettime
local function timed(run, list)
	local start = wallClock()
	run(list)
	return (wallClock() - start) * 1000
end

-- The median over pairs of frames of the sides' ratio within the pair.
local function inFrameRatio(proxy, plain)
	local ratios = {}
	for f = 1, #proxy - 1, 2 do
		ratios[#ratios + 1] = (proxy[f] + proxy[f + 1]) / (plain[f] + plain[f + 1])
	end
	table.sort(ratios)
	local n = #ratios
	return n % 2 == 1 and ratios[(n + 1) / 2] or (ratios[n / 2] + ratios[n / 2 + 1]) / 2
end

local function least(values)
	local m = math.huge
	for i = 1, #values do
		m = math.min(m, values[i])
	end
	return m
end

local sides = { { label = "10,000 objects", objects = objects, plain = plain }, { label = "one object", objects = oneObject, plain = onePlain } }
local results = {}
for s = 1, #sides do
	results[s] = {}
	for c = 1, #cases do
		results[s][c] = { proxy = {}, plain = {} }
	end
end

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame > frames then
		return
	end
	for s, side in ipairs(sides) do
		for c, case in ipairs(cases) do
			local proxyTime, plainTime
			if frame % 2 == 0 then
				proxyTime = timed(case.run, side.objects)
				plainTime = timed(case.run, side.plain)
			else
				plainTime = timed(case.run, side.plain)
				proxyTime = timed(case.run, side.objects)
			end
			local r = results[s][c]
			r.proxy[frame], r.plain[frame] = proxyTime, plainTime
		end
	end
	if frame == frames then
		print(string.format("%d frames, %d loop steps of each case a frame, wall clock; ns per step, least of the frames", frames, count))
		for s, side in ipairs(sides) do
			local engineProperty
			for c, case in ipairs(cases) do
				local r = results[s][c]
				local proxy = least(r.proxy) / count * 1e6
				local plainTime = least(r.plain) / count * 1e6
				local ratio = proxy / plainTime
				if c == 3 then
					engineProperty = proxy
				end
				local goal = c == 4 and "" or string.format(" (goal: at most %d)", case.read and 2 or 3)
				print(string.format("%-14s %-22s display object %7.1f ns, plain table %6.1f ns, ratio %.2f, in-frame %.2f%s",
					side.label, case.name, proxy, plainTime, ratio, inFrameRatio(r.proxy, r.plain), goal))
				if c == 4 then
					print(string.format("%-14s own field / engine property (per access): %.2f (goal: at most 1)", side.label,
						(proxy / 2) / (engineProperty / 4)))
				end
			end
		end
		print("(checksum " .. (sink % 2) .. ")")
	end
end)
