-- The documents of the default container: refused calls (the host reads their warnings), a
-- written file with zero bytes read back whole, the cloud and local-copy flags, the listing,
-- names that would leave the container, and the conflict the host saved beforehand.
local iCloud = require("plugin.iCloud")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function never()
	error("check failed: a refused call answered")
end

-- Refused before any work, with the warnings in their order.
iCloud.docRead({ filename = "save.bin" })
iCloud.docWrite({})
iCloud.docConflictData({ conflict = "file:///nowhere" })
iCloud.docConflictData({ conflict = "http://example.invalid/version", onComplete = never })
iCloud.docConflictData({ conflict = "file:///etc/passwd", onComplete = never })
iCloud.docInit({})
iCloud.docList({})
iCloud.docCheck("save.bin")
iCloud.docConflicts({ filename = "save.bin" })
iCloud.docDownload({})

local bytes = "zero\0bytes\0\0inside"

-- Each step runs when the one before answered.
local steps
local function run(index)
	if index > #steps then
		print("documents checks passed")
		return
	end
	steps[index](function()
		run(index + 1)
	end)
end

-- Calls `call` with a listener that checks the event and goes on.
local function expect(call, params, test)
	return function(continue)
		params.onComplete = function(event)
			check(event.name == "iCloudDocEvent", "a document event")
			test(event)
			continue()
		end
		call(params)
	end
end

local function listed(files, name)
	for _, file in ipairs(files or {}) do
		if file == name then
			return true
		end
	end
	return false
end

-- Asks until the file is no longer an iCloud item: a delete without listener answers nothing.
local function untilGone(name)
	return function(continue)
		local function ask()
			iCloud.docCheck({ filename = name, onComplete = function(event)
				if event.isError then
					continue()
				else
					ask()
				end
			end })
		end
		ask()
	end
end

steps = {
	expect(iCloud.docInit, {}, function(event)
		check(event.type == "docInit" and event.isError == false, "the container is available")
	end),
	expect(iCloud.docWrite, { filename = "save.bin", contents = bytes }, function(event)
		check(event.type == "docWrite" and event.isError == false, "written")
	end),
	expect(iCloud.docRead, { filename = "save.bin" }, function(event)
		check(event.type == "docRead" and event.isError == false and event.contents == bytes, "zero bytes survive a read")
	end),
	expect(iCloud.docCheck, { filename = "save.bin" }, function(event)
		check(event.type == "docCheck" and event.isError == false, "a written file is an iCloud item")
	end),
	expect(iCloud.docCheck, { filename = "local-only.txt" }, function(event)
		check(event.isError == true, "a file that exists only locally is no iCloud item")
	end),
	expect(iCloud.docConflicts, { filename = "save.bin" }, function(event)
		check(event.type == "docConflicts" and event.isError == false and event.conflicts == nil, "no conflicts")
	end),
	expect(iCloud.docList, {}, function(event)
		check(event.type == "docList" and event.isError == false and listed(event.files, "save.bin"), "listed")
		check(not listed(event.files, "local-only.txt"), "a local file is not listed")
	end),
	expect(iCloud.docEvict, { filename = "save.bin" }, function(event)
		check(event.type == "docEvict" and event.isError == false, "evicted")
	end),
	expect(iCloud.docRead, { filename = "save.bin" }, function(event)
		check(event.isError == true and event.contents == nil and event.errorCode ~= nil, "no local copy to read")
	end),
	expect(iCloud.docCheck, { filename = "save.bin" }, function(event)
		check(event.isError == false, "still an iCloud item")
	end),
	expect(iCloud.docDownload, { filename = "save.bin" }, function(event)
		check(event.type == "docDownload" and event.isError == false, "downloaded")
	end),
	expect(iCloud.docRead, { filename = "save.bin" }, function(event)
		check(event.contents == bytes, "the local copy is back")
	end),
	expect(iCloud.docWrite, { filename = "", contents = "x" }, function(event)
		check(event.isError == true and event.errorCode == nil and event.error == nil, "an empty name has no location")
	end),
	expect(iCloud.docWrite, { filename = "../escaped.txt", contents = "x" }, function(event)
		check(event.isError == true and event.errorCode == nil, "a name cannot leave the container")
	end),
	expect(iCloud.docWrite, { filename = "inner/../../escaped.txt", contents = "x" }, function(event)
		check(event.isError == true, "nor through a folder")
	end),
	expect(iCloud.docRead, { filename = "/etc/hostname" }, function(event)
		check(event.isError == true and event.contents == nil, "an absolute name is no location")
	end),
	expect(iCloud.docRead, { filename = "link/secret.txt" }, function(event)
		check(event.isError == true and event.contents == nil, "a link cannot lead out")
	end),
	expect(iCloud.docConflicts, { filename = "conflicted.txt" }, function(event)
		check(event.isError == false and #event.conflicts == 1, "one conflict")
		local version = event.conflicts[1]
		check(version.origin == "other-machine" and version.time == 1000, "its origin and time")
		check(type(version.dataHandle) == "string" and version.dataHandle:sub(1, 7) == "file://", "its data handle")
		steps.handle = version.dataHandle
	end),
	function(continue)
		expect(iCloud.docConflictData, { conflict = steps.handle }, function(event)
			check(event.type == "docConflictData" and event.isError == false and event.contents == "theirs\0", "the version's bytes")
		end)(continue)
	end,
	expect(iCloud.docResolve, { filename = "conflicted.txt" }, function(event)
		check(event.type == "docResolve" and event.isError == false, "resolved")
	end),
	expect(iCloud.docConflicts, { filename = "conflicted.txt" }, function(event)
		check(event.isError == false and event.conflicts == nil, "no conflicts left")
	end),
	expect(iCloud.docWrite, { filename = "plain.txt", contents = "to delete" }, function(event)
		check(event.isError == false, "written")
	end),
	function(continue)
		iCloud.docDelete("plain.txt")
		untilGone("plain.txt")(continue)
	end,
	expect(iCloud.docDelete, { filename = "save.bin" }, function(event)
		check(event.type == "docDelete" and event.isError == false, "deleted")
	end),
	expect(iCloud.docDelete, { filename = "save.bin" }, function(event)
		check(event.isError == true and event.errorCode ~= nil and type(event.error) == "string", "a second delete fails with the error")
	end),
}

run(1)
