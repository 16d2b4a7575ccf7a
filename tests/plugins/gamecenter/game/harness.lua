-- A scenario runs as a coroutine resumed on each frame, so that it can wait for events: every
-- listener it makes puts its events in one mailbox, and waitFor takes the first that fits.
local harness = {}

harness.gamecenter = require("plugin.gamecenter")

function harness.check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local mailbox = {}

function harness.listener(tag)
	return function(event)
		mailbox[#mailbox + 1] = { tag = tag, event = event }
	end
end

-- The next event of the listener tag (with that status, when given), once it came.
function harness.waitFor(tag, status)
	while true do
		for i, entry in ipairs(mailbox) do
			if entry.tag == tag and (status == nil or entry.event.status == status) then
				table.remove(mailbox, i)
				return entry.event
			end
		end
		coroutine.yield()
	end
end

-- Calls start with a fresh listener and returns its first event.
function harness.await(start)
	local tag = {}
	start(harness.listener(tag))
	return harness.waitFor(tag)
end

function harness.pending(tag)
	local count = 0
	for _, entry in ipairs(mailbox) do
		if entry.tag == tag then
			count = count + 1
		end
	end
	return count
end

-- A request to the test playing the other side: it acts between this frame and the next.
function harness.ask(request)
	print("> " .. request)
	coroutine.yield()
end

function harness.frames(count)
	for _ = 1, count do
		coroutine.yield()
	end
end

function harness.count(t)
	local n = 0
	for _ in pairs(t) do
		n = n + 1
	end
	return n
end

function harness.run(scenario)
	local co = coroutine.create(function()
		scenario(harness)
		print("gamecenter checks passed")
	end)
	local function step()
		local ok, err = coroutine.resume(co)
		if not ok then
			print("check failed: " .. tostring(err))
		end
		if coroutine.status(co) == "dead" then
			Runtime:removeEventListener("enterFrame", step)
		end
	end
	Runtime:addEventListener("enterFrame", step)
end

return harness
