-- Records against whichever back end the host chose (the folder store or the cloud server): the
-- record object and its conversions both ways, account status, save, fetch, fetch multiple,
-- fetch file, query, delete and zones. Refused calls print warnings the host reads.
local iCloud = require("plugin.iCloud")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function never()
	error("check failed: a refused call answered")
end

-- Refused.
iCloud.recordAccountStatus({})
check(select("#", iCloud.recordCreate()) == 0, "recordCreate without a table returns nothing")
check(iCloud.recordCreate({ type = "" }) == nil, "an empty type gives nil")
iCloud.recordFetch({ recordName = "r1" })
iCloud.recordFetchMultiple({ onComplete = never })
iCloud.recordFetchFile({ onComplete = never })
iCloud.recordFetchFile({ recordName = "r1" })
iCloud.recordQuery({ type = "Score", query = 5, onComplete = never })
iCloud.recordDelete({})
iCloud.recordCreateZone({ zoneName = "" })
check(not pcall(iCloud.recordCreate({ type = "Score" }).get, "not a record", "points"), "a method on another value is an argument error")

-- The record object and the conversions.
local created = iCloud.recordCreate({ type = "Score", table = { points = 5, won = true } })
local fields = created:table()
check(fields.points.type == "number" and fields.points.number == 5 and fields.won == nil, "only the number field is stored")
check(type(created:metadata().recordName) == "string" and created:metadata().type == "Score", "a made-up name and the type")

local r1 = iCloud.recordCreate({ type = "Score", recordName = "r1" })
local nested = { type = "array", array = { 1, { type = "array", array = { 2 } }, "x", true } }
local values = {
	text = "plain",
	points = 7,
	when = { type = "date", time = 0 },
	blob = { type = "data", data = "a\0b\0" },
	place = { type = "location", latitude = 48.5, longitude = -2.25 },
	strong = { type = "reference", recordName = "r2", action = "deleteSelf" },
	weak = { type = "reference", recordName = "r2", zoneName = "Saves" },
	list = nested,
	empty = { type = "array", array = {} },
}
for key, value in pairs(values) do
	r1:set(key, value)
end
r1:set("flag", true)
r1:set("badDate", { type = "date", time = "soon" })

local function checkConversions(record, where)
	local text = record:get("text")
	check(text.type == "string" and text.string == "plain", where .. ": a plain string reads as a table")
	check(record:get("points").number == 7, where .. ": number")
	local when = record:get("when")
	check(when.type == "date" and when.time == 0, where .. ": date 0")
	local blob = record:get("blob")
	check(blob.type == "data" and blob.data == "a\0b\0", where .. ": data with zero bytes")
	local place = record:get("place")
	check(place.type == "location" and place.latitude == 48.5 and place.longitude == -2.25, where .. ": location")
	local strong = record:get("strong")
	check(strong.type == "reference" and strong.recordName == "r2" and strong.action == "deleteSelf" and strong.zoneName == nil, where .. ": reference with deleteSelf")
	local weak = record:get("weak")
	check(weak.action == nil and weak.zoneName == "Saves", where .. ": reference without an action")
	local list = record:get("list")
	check(list.type == "array" and #list.array == 2 and list.array[1].number == 1 and list.array[2].string == "x", where .. ": the nested array and the boolean are dropped")
	check(record:get("empty").type == "array" and #record:get("empty").array == 0, where .. ": an empty list")
	check(record:get("flag") == nil and record:get("badDate") == nil, where .. ": a boolean and a mistyped date are not stored")
	check(record:get(5) == nil and record:get("missing") == nil, where .. ": no field")
end
checkConversions(r1, "before saving")
r1:set("text", nil)
check(r1:get("text") == nil, "nil clears a field")
r1:set("text", "plain")

local assetPath = system.pathForFile("asset.bin", system.TemporaryDirectory)
local assetBytes = string.rep("asset\0", 5000)
local out = assert(io.open(assetPath, "wb"))
out:write(assetBytes)
out:close()
local withFile = iCloud.recordCreate({ type = "Score", recordName = "r2", table = { points = 2, file = { type = "asset", path = assetPath } } })
local tinyPath = system.pathForFile("tiny.bin", system.TemporaryDirectory)
out = assert(io.open(tinyPath, "wb"))
out:write("twelve bytes")
out:close()
local tiny = iCloud.recordCreate({ type = "Tiny", recordName = "r3", table = { file = { type = "asset", path = tinyPath } } })

local steps
local function run(index)
	if index > #steps then
		print("records checks passed")
		return
	end
	steps[index](function()
		run(index + 1)
	end)
end

local function expect(call, params, test)
	return function(continue)
		params.onComplete = function(event)
			check(event.name == "iCloudRecordEvent", "a record event")
			test(event)
			continue()
		end
		call(params)
	end
end

local function readFile(path)
	local file = io.open(path, "rb")
	if not file then
		return nil
	end
	local data = file:read("*a")
	file:close()
	return data
end

local copyPath = system.pathForFile("copy.bin", system.TemporaryDirectory)
os.remove(copyPath)
os.remove(system.pathForFile("tiny-copy.bin", system.TemporaryDirectory))
local progress = {}

local function fetchFile(test, recordName, path)
	recordName = recordName or "r2"
	return function(continue)
		progress = {}
		iCloud.recordFetchFile({ recordName = recordName, fieldKey = "file", pathForFile = path or copyPath, listener = function(event)
			check(event.name == "iCloudFileEvent" and event.type == "iCloudFileEvent" and event.isError == false, "a file event")
			if event.status == "progress" then
				check(event.recordName == recordName and event.zoneName == "_defaultZone", "progress names the record")
				progress[#progress + 1] = event.progress
			else
				test(event)
				continue()
			end
		end })
	end
end

local onRecord = {}

steps = {
	expect(iCloud.recordAccountStatus, {}, function(event)
		check(event.type == "recordGetAccountStatus" and event.status == "ok" and event.isError == false, "signed in")
	end),
	function(continue)
		r1:save({ onComplete = function(event)
			check(event.type == "recordSave" and event.isError == false and event.record == r1, "saved, the very object")
			continue()
		end })
	end,
	function(continue)
		r1:save({ onComplete = function(event)
			check(event.isError == true and event.errorCode == 14 and event.record == nil, "a new record cannot replace a stored one")
			continue()
		end })
	end,
	function(continue)
		withFile:save({ onComplete = function(event)
			check(event.isError == false, "saved with its asset: " .. tostring(event.error))
			continue()
		end })
	end,
	expect(iCloud.recordFetch, { recordName = "r1" }, function(event)
		check(event.type == "recordFetch" and event.isError == false, "fetched")
		checkConversions(event.record, "fetched")
		local metadata = event.record:metadata()
		check(metadata.recordName == "r1" and metadata.type == "Score" and metadata.zoneName == nil, "its identity")
		check(type(metadata.creationTime) == "number" and type(metadata.modificationTime) == "number", "its times")
		check(type(metadata.creatorUserRecordID.recordName) == "string", "its creator")
		steps.fetched = event.record
	end),
	function(continue)
		-- A fetched record may be changed and saved again.
		steps.fetched:set("points", 9)
		steps.fetched:save({ onComplete = function(event)
			check(event.isError == false, "a fetched record saves again")
			continue()
		end })
	end,
	expect(iCloud.recordFetch, { recordName = "nobody" }, function(event)
		check(event.isError == true and event.errorCode == 11 and event.record == nil, "an unknown record")
	end),
	fetchFile(function(event)
		check(event.status == "complete" and event.path == copyPath and event.recordName == "r2", "the asset was copied")
		check(readFile(copyPath) == assetBytes, "the copy's bytes")
		check(#progress > 0 and progress[#progress] == 100, "progress up to 100")
		for i = 2, #progress do
			check(progress[i] > progress[i - 1], "each progress once: " .. table.concat(progress, " "))
		end
	end),
	function(continue)
		tiny:save({ onComplete = function(event)
			check(event.isError == false, "a 12-byte asset saved: " .. tostring(event.error))
			continue()
		end })
	end,
	fetchFile(function(event)
		check(event.status == "complete" and readFile(event.path) == "twelve bytes", "the 12 bytes copied")
		check(#progress > 0 and progress[#progress] == 100, "progress up to 100")
		for i = 2, #progress do
			check(progress[i] > progress[i - 1], "each progress of 12 bytes once: " .. table.concat(progress, " "))
		end
	end, "r3", system.pathForFile("tiny-copy.bin", system.TemporaryDirectory)),
	fetchFile(function(event)
		check(event.status == "error" and type(event.error) == "string" and event.errorCode ~= nil, "a copy over an existing file fails")
	end),
	expect(iCloud.recordFetchMultiple, { recordNameArray = { "r1", { recordName = "r2" }, 5 }, onRecord = function(event)
		check(event.type == "recordFetchMultiple_OnRecord" and event.record ~= nil, "a record of the batch")
		onRecord[#onRecord + 1] = event.recordName
	end }, function(event)
		check(event.type == "recordFetchMultiple" and event.isError == false and #event.recordArray == 2, "two records")
		check(#onRecord == 2 and onRecord[1] == "r1" and onRecord[2] == "r2", "per-record events came first")
	end),
	expect(iCloud.recordQuery, { type = "Score", query = "points > %@", queryParams = { 3, { type = "array", array = {} } } }, function(event)
		check(event.type == "recordQuery" and event.isError == false, "queried: " .. tostring(event.error))
		check(#event.recordArray == 1 and event.recordArray[1]:metadata().recordName == "r1", "the match")
	end),
	expect(iCloud.recordQuery, { type = "Score", query = "text BEGINSWITH 'pla' AND points IN {9, 10}" }, function(event)
		check(event.isError == false and #event.recordArray == 1, "a compound query")
	end),
	expect(iCloud.recordQuery, { type = "Score", query = "TRUEPREDICATE" }, function(event)
		check(event.isError == false and #event.recordArray == 2, "every record")
	end),
	expect(iCloud.recordQuery, { type = "Score", query = "points >>> 'x" }, function(event)
		check(event.isError == true and event.errorCode == 12 and type(event.error) == "string", "a malformed query is an error event")
	end),
	expect(iCloud.recordQuery, { type = "Score", query = "points == %@" }, function(event)
		check(event.isError == true, "a missing argument is an error event")
	end),
	expect(iCloud.recordCreateZone, { zoneName = "Saves" }, function(event)
		check(event.type == "recordCreateZone" and event.isError == false, "a zone")
	end),
	function(continue)
		local inZone = iCloud.recordCreate({ type = "Save", recordName = "slot", zoneName = "Saves", table = { level = 3 } })
		inZone:save({ onComplete = function(event)
			check(event.isError == false, "saved in the zone")
			continue()
		end })
	end,
	expect(iCloud.recordFetch, { recordName = "slot", zoneName = "Saves" }, function(event)
		check(event.isError == false and event.record:metadata().zoneName == "Saves", "fetched from the zone")
	end),
	expect(iCloud.recordFetch, { recordName = "slot" }, function(event)
		check(event.isError == true and event.errorCode == 11, "not in the default zone")
	end),
	expect(iCloud.recordFetch, { recordName = "slot", zoneName = "Nowhere" }, function(event)
		check(event.isError == true and event.errorCode == 26, "no such zone")
	end),
	function(continue)
		local shared = iCloud.recordCreate({ type = "Board", recordName = "top", table = { best = 1 } })
		shared:save({ database = "public", onComplete = function(event)
			check(event.isError == false, "saved in the public database: " .. tostring(event.error))
			continue()
		end })
	end,
	expect(iCloud.recordFetch, { recordName = "top" }, function(event)
		check(event.isError == true, "the public record is not in the private database")
	end),
	expect(iCloud.recordFetch, { recordName = "top", database = "public" }, function(event)
		check(event.isError == false and event.record:get("best").number == 1, "fetched from the public database")
	end),
	expect(iCloud.recordDelete, { recordName = "r1" }, function(event)
		check(event.type == "recordDelete" and event.isError == false, "deleted")
	end),
	function(continue)
		iCloud.recordDelete({ recordName = "r2" })
		-- No listener, no answer: ask until the record is gone.
		local function ask()
			iCloud.recordFetch({ recordName = "r2", onComplete = function(event)
				if event.isError then
					check(event.errorCode == 11, "r2 is gone")
					continue()
				else
					ask()
				end
			end })
		end
		ask()
	end,
	expect(iCloud.recordDelete, { recordName = "r1" }, function(event)
		check(event.isError == true and event.errorCode == 11, "a deleted record cannot be deleted again")
	end),
}

run(1)
