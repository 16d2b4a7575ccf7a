-- Downloads through the network plug-in while the frames run: the idle frame time, the frame
-- time while 50 downloads of 1 MB run, and the time of 200 such downloads at once.
local network = require("network")
local server = os.getenv("BENCH_SERVER")
local files = tonumber(os.getenv("BENCH_FILES") or "200")

local frameTimes = {}
local last
Runtime:addEventListener("enterFrame", function()
	local now = system.getTimer()
	if last then
		frameTimes[#frameTimes + 1] = now - last
	end
	last = now
end)

local function meanFrame(from)
	local sum, count, longest = 0, 0, 0
	for i = from + 1, #frameTimes do
		sum, count, longest = sum + frameTimes[i], count + 1, math.max(longest, frameTimes[i])
	end
	return count > 0 and sum / count or 0, count, longest
end

local function downloadAll(count, prefix, finished)
	local left = count
	for i = 1, count do
		network.download(server .. "/files/" .. prefix .. i .. ".bin", "GET", function(event)
			if event.phase == "ended" then
				assert(event.status == 200 and not event.isError, "download " .. i .. " failed")
				left = left - 1
				if left == 0 then
					finished()
				end
			end
		end, prefix .. i .. ".bin")
	end
end

local function afterFrames(count, f)
	local target = #frameTimes + count
	local function wait()
		if #frameTimes >= target then
			Runtime:removeEventListener("enterFrame", wait)
			f()
		end
	end
	Runtime:addEventListener("enterFrame", wait)
end

afterFrames(30, function()
	local idleFrom = #frameTimes
	afterFrames(300, function()
		local idle = meanFrame(idleFrom)
		local busyFrom = #frameTimes
		downloadAll(50, "busy", function()
			local busy, busyCount, longest = meanFrame(busyFrom)
			local started = system.getTimer()
			downloadAll(files, "all", function()
				print(string.format("idle frame %.3f ms; frame with 50 downloads %.3f ms over %d frames (%.2fx), longest %.3f ms", idle, busy, busyCount, busy / idle, longest))
				print(string.format("%d downloads of 1 MB: %.0f ms", files, system.getTimer() - started))
				print("bench done")
			end)
		end)
	end)
end)
