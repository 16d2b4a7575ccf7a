-- Every call that reaches the cloud folder while the data root cannot hold it (the host puts
-- a file where the folder would be): each answers with an error event, none ends the game.
local iCloud = require("plugin.iCloud")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local steps
local function run(index)
	if index > #steps then
		print("unwritable checks passed")
		return
	end
	print("unwritable step " .. index)
	steps[index](function()
		run(index + 1)
	end)
end

local function failing(name, call, params)
	return function(continue)
		params.onComplete = function(event)
			check(event.isError == true, name .. " answers an error")
			-- Records say why; a document with no place to be has no error of its own.
			check(name:find("^doc") or (type(event.error) == "string" and event.error ~= ""), name .. " says why")
			print("unwritable: " .. name .. ": " .. tostring(event.error))
			continue()
		end
		call(params)
	end
end

-- The key-value store keeps nothing it cannot write, and says nothing changed.
iCloud.set("lost", 1)
check(iCloud.get("lost") == nil, "a value that cannot be written is not kept")
check(type(iCloud.synchronize()) == "boolean", "synchronize answers")

local record = iCloud.recordCreate({ type = "Score", recordName = "r1", table = { points = 1 } })
steps = {
	function(continue)
		record:save({ onComplete = function(event)
			check(event.type == "recordSave" and event.isError == true and event.record == nil, "save answers an error")
			print("unwritable: save: " .. event.error)
			continue()
		end })
	end,
	failing("recordCreateZone", iCloud.recordCreateZone, { zoneName = "Saves" }),
	failing("recordFetch", iCloud.recordFetch, { recordName = "r1" }),
	failing("recordFetchMultiple", iCloud.recordFetchMultiple, { recordNameArray = { "r1" } }),
	failing("recordQuery", iCloud.recordQuery, { type = "Score", query = "points > 0" }),
	failing("recordDelete", iCloud.recordDelete, { recordName = "r1" }),
	function(continue)
		iCloud.recordFetchFile({ recordName = "r1", fieldKey = "file", pathForFile = system.pathForFile("copy.bin", system.TemporaryDirectory),
			listener = function(event)
				check(event.status == "error" and type(event.error) == "string", "recordFetchFile answers an error")
				print("unwritable: recordFetchFile: " .. event.error)
				continue()
			end })
	end,
	failing("docWrite", iCloud.docWrite, { filename = "save.bin", contents = "x" }),
	failing("docRead", iCloud.docRead, { filename = "save.bin" }),
	failing("docList", iCloud.docList, {}),
}
run(1)
