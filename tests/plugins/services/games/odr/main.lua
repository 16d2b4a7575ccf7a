-- On-demand resources: the test made the packs "levels", "small", "big", "dup" and "huge"
-- in the game's folder and copies one chunk a frame; it shrinks the free space when the game
-- says "low disk next". The script runs as a coroutine that waits for events frame by frame.
local odr = require("plugin.onDemandResources")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local events = {}
local function recorder(name)
	events[name] = {}
	return function(event)
		events[name][#events[name] + 1] = event
	end
end
local function waitFor(predicate)
	while not predicate() do
		coroutine.yield()
	end
end
local function frames(n)
	for _ = 1, n do
		coroutine.yield()
	end
end

local script = coroutine.create(function()
	odr.request("levels")
	check(odr.progress("levels") == nil, "a request without any listener starts nothing")
	odr.setEventListener(recorder("global"))
	odr.setEventListener("not a listener")
	odr.request(nil, recorder("unused"))
	check(odr.progress("nothing") == nil and select("#", odr.progress("nothing")) == 1, "progress of an unknown tag is nil")
	odr.pause()

	-- Only if present: no pack gives isError without errorCode, to the request's listener first.
	odr.request("missing", false, recorder("missing"))
	waitFor(function() return #events.missing == 1 and #events.global == 1 end)
	local e = events.missing[1]
	check(e.name == "OnDemandResourcesEvent" and e.type == "complete" and e.isError == true and e.tag == "missing", "not present")
	check(e.errorCode == nil and e.error == nil, "no error fields for a pack not present")
	check(events.global[1].tag == "missing" and events.global[1].isError == true, "the global listener hears it too")

	-- A copy with progress, paused and resumed.
	odr.request("levels", recorder("levels"))
	local fraction, total, done = odr.progress("levels")
	check(total == 160000 and done == 0 and fraction == 0, "the pack's size in units: " .. tostring(total))
	frames(2)
	odr.pause("levels")
	local _, _, paused = odr.progress("levels")
	check(paused > 0 and paused < total, "some copied before the pause: " .. paused)
	frames(3)
	check(select(3, odr.progress("levels")) == paused, "nothing copied while paused")
	odr.resume("levels")
	waitFor(function() return #events.levels == 1 end)
	check(#events.global == 2, "the global listener after the request's")
	for _, event in ipairs({ events.levels[1], events.global[2] }) do
		check(event.type == "complete" and event.isError == false and event.tag == "levels" and event.errorCode == nil, "copied")
	end
	check(select(1, odr.progress("levels")) == 1, "all of it")
	local copied = odr.path("a.txt")
	check(type(copied) == "string" and string.find(copied, "OnDemandResources/levels/a.txt", 1, true), "the copy's path: " .. tostring(copied))
	check(odr.path("sub/b.txt") ~= nil, "a file in a sub-folder")
	check(odr.path("main.lua") ~= nil, "the game's own files")
	check(odr.path("nothing.txt") == nil, "a resource not there is nil")
	check(select("#", odr.path()) == 0, "no name gives nothing")

	-- Again after success: answered without a copy.
	odr.request("levels", recorder("again"))
	check(select(3, odr.progress("levels")) == total, "no new copy")
	waitFor(function() return #events.again == 1 end)
	check(events.again[1].isError == false, "answered at once")

	-- Released: purged, so it is no longer there.
	odr.release("levels")
	odr.request("levels", false, recorder("released"))
	waitFor(function() return #events.released == 1 end)
	check(events.released[1].isError == true, "a released pack is not available")

	-- Priorities: the urgent copy goes first; a bad priority is warned of and sets 0.
	odr.request("big", recorder("big"))
	odr.request("small", recorder("small"))
	check(odr.getDownloadPriority("small") == 0.5, "the default priority")
	odr.setDownloadPriority("small", "urgent")
	check(odr.getDownloadPriority("small") > 1e300, "urgent")
	odr.setDownloadPriority("big", 0.25)
	odr.setDownloadPriority("big", 2)
	check(odr.getDownloadPriority("big") == 0, "a bad priority sets 0")
	odr.setDownloadPriority("unrequested", 2)
	waitFor(function() return #events.small == 1 end)
	check(#events.big == 0, "the urgent copy ended first")

	-- A cancel frees the request's listener: only the global listener hears the cancellation.
	local globalBeforeCancel = #events.global
	odr.cancel("big")
	check(odr.progress("big") == nil, "a cancelled tag is gone")
	waitFor(function() return #events.global == globalBeforeCancel + 1 end)
	local cancelled = events.global[#events.global]
	check(cancelled.tag == "big" and cancelled.isError == true and cancelled.errorCode == 3072, "cancelled: " .. tostring(cancelled.errorCode))
	frames(3)
	check(#events.big == 0, "the request's own listener is freed by the cancel")

	-- A second request before the first answered: each answer reaches its own request's listener.
	odr.request("dup", recorder("dup1"))
	odr.request("dup", recorder("dup2"))
	collectgarbage("collect")
	waitFor(function() return #events.dup1 == 1 and #events.dup2 == 1 end)
	check(events.dup1[1].isError == false and events.dup2[1].isError == false, "both answered")

	-- Preservation priorities of any tag.
	check(odr.getPreservationPriority("any") == 0, "no preservation priority yet")
	odr.setPreservationPriority("any", 0.7)
	odr.setPreservationPriority("any", 5)
	check(odr.getPreservationPriority("any") == 0, "a bad preservation priority sets 0")
	check(select("#", odr.getPreservationPriority()) == 0, "no tag gives nothing")

	-- Low disk space: the global listener hears it; the request fails with the platform's code.
	print("low disk next")
	frames(1)
	local globalBefore = #events.global
	odr.request("huge", recorder("huge"))
	waitFor(function() return #events.huge == 1 end)
	check(events.huge[1].errorCode == 4992, "out of space")
	frames(2)
	local lowDisk = 0
	for i = globalBefore + 1, #events.global do
		if events.global[i].type == "lowDiskSpace" then
			lowDisk = lowDisk + 1
			check(events.global[i].isError == true and events.global[i].tag == nil, "the low-disk event")
		end
	end
	check(lowDisk == 1, "one low-disk event, not " .. lowDisk)
	for _, list in pairs(events) do
		for _, event in ipairs(list) do
			check(list == events.global or event.type ~= "lowDiskSpace", "only the global listener hears of the disk")
		end
	end
	print("odr checks passed")
end)

Runtime:addEventListener("enterFrame", function()
	if coroutine.status(script) ~= "dead" then
		local ok, message = coroutine.resume(script)
		if not ok then
			error(message, 0)
		end
	end
end)
