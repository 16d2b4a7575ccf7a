-- The key-value store: the library's 26 functions, typed values kept apart (booleans from
-- numbers), refused values, the whole dictionary, and change events for the listener of the
-- moment. The host delivers change notifications when the game prints that it is ready.
local iCloud = require("plugin.iCloud")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local names = {
	"setKVSListener", "set", "get", "delete", "identityToken", "synchronize", "table",
	"docInit", "docList", "docWrite", "docRead", "docDelete", "docCheck", "docDownload", "docEvict",
	"docConflicts", "docConflictData", "docResolve",
	"recordAccountStatus", "recordCreate", "recordFetch", "recordFetchMultiple", "recordFetchFile",
	"recordQuery", "recordDelete", "recordCreateZone",
}
local count = 0
for _ in pairs(iCloud) do
	count = count + 1
end
check(count == #names, "the library has " .. #names .. " entries, not " .. count)
for _, name in ipairs(names) do
	check(type(iCloud[name]) == "function", name .. " is a function")
end

-- Values and refusals.
iCloud.set("three", 3)
check(iCloud.get("three") == 3, "3 reads back as 3")
iCloud.set("table", { a = 1 })
local read = iCloud.get("table")
check(type(read) == "table" and read.a == 1, "{a = 1} reads back")
iCloud.set("flag", true)
check(iCloud.get("flag") == nil, "true is refused")
check(select("#", iCloud.get(5)) == 0, "get(5) returns no value")
check(iCloud.get("never stored") == nil, "a key never stored reads as nil")
iCloud.set("nested", { inner = { yes = true, no = false, n = 2, list = { "x", "y" } } })
local nested = iCloud.get("nested").inner
check(nested.yes == true and nested.no == false and nested.n == 2, "booleans inside a table stay booleans, numbers numbers")
check(nested.list[1] == "x" and nested.list[2] == "y", "a list inside a table reads back")
iCloud.set("bytes", "a\0b")
check(iCloud.get("bytes") == "a\0b", "a string with a zero byte reads back whole")
iCloud.set(7, "seven")
iCloud.delete(7)
iCloud.set("three", "replaced")
check(iCloud.get("three") == "replaced", "a value replaces the one before")
iCloud.delete("three")
check(iCloud.get("three") == nil, "a deleted key reads as nil")
local whole = iCloud.table()
check(whole.table.a == 1 and whole.three == nil and whole.bytes == "a\0b", "table() holds the store")
check(iCloud.synchronize() == true, "synchronize answers true")

local file = assert(io.open(os.getenv("VYR_TEST_KVS_FILE"), "rb"))
local text = file:read("*a")
file:close()
check(text:find('"boolean":true', 1, true) and text:find('"number":1', 1, true), "the file keeps booleans and numbers apart: " .. text)

local token = iCloud.identityToken()
if os.getenv("VYR_CLOUD_USER") then
	check(type(token) == "string" and #token > 0, "a signed-in user has an identity token")
else
	check(token == nil, "no identity token without an account")
end

-- Change events: the host delivers reason 2 with keys, reason 9 without, and a notification
-- without user information; then reason 1 after the listener changed.
local first, second, third = {}, {}, {}
local frames = 0
local phase = "first"

local function finish()
	check(#third == 1 and third[1].type == "serverChange" and not third[1].isError, "the external write is a server change")
	local found = false
	for _, key in ipairs(third[1].keys) do
		found = found or key == "fromElsewhere"
	end
	check(found, "the written key is listed")
	check(iCloud.get("fromElsewhere") == 5, "the value written elsewhere reads after synchronize")
	print("kvs checks passed")
end

Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if phase == "first" and #first == 2 then
		check(first[1].name == "iCloudKVSEvent" and first[1].type == "quotaViolation" and first[1].isError == true, "reason 2")
		check(first[1].keys[1] == "a" and first[1].keys[2] == "b", "its keys")
		check(first[2].type == "unknown" and first[2].isError == false and first[2].keys == nil, "reason 9, no keys")
		phase = "second"
		iCloud.setKVSListener(function(event)
			second[#second + 1] = event
		end)
		print("ready for the second listener")
	elseif phase == "second" and #second == 1 then
		check(#first == 2, "the first listener hears nothing more")
		check(second[1].type == "initialSync" and second[1].isError == false, "reason 1 reaches the second listener")
		phase = "silence"
		iCloud.setKVSListener(nil)
		print("ready for silence")
		frames = 0
	elseif phase == "silence" and frames == 3 then
		-- The change delivered while no listener was set has been dropped by now.
		phase = "third"
		iCloud.setKVSListener({ iCloudKVSEvent = function(_, event)
			third[#third + 1] = event
		end })
		local out = assert(io.open(os.getenv("VYR_TEST_KVS_FILE"), "wb"))
		out:write('{"fromElsewhere":{"number":5}}')
		out:close()
		check(iCloud.synchronize() == true, "synchronize reads the file again")
	elseif phase == "third" and #third > 0 then
		phase = "done"
		finish()
	end
end)

iCloud.setKVSListener(function(event)
	first[#first + 1] = event
end)
print("ready for changes")
