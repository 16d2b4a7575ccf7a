-- Run twice on one data root: the first run writes a document and preferences, the second
-- reads them back and cleans up. The run fails at the first failed check.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local path = system.pathForFile("saved.txt", system.DocumentsDirectory)
local runs = system.getPreference("app", "runs", "number")
if runs == nil then
	local file = io.open(path, "w")
	check(file ~= nil, "the document can be written")
	file:write("kept across runs\n")
	file:close()
	check(system.setPreferences("app", { runs = 1, name = "first", flag = true, bytes = "a\0b\0" }), "preferences are written")
	print("first run stored its data")
else
	check(runs == 1, "the number survived")
	check(system.getPreference("app", "name") == "first", "the string survived")
	check(system.getPreference("app", "flag", "boolean") == true, "the boolean survived")
	check(system.getPreference("app", "runs") == "1", "a number read as text")
	check(system.getPreference("app", "bytes") == "a\0b\0", "a string with NUL bytes survived whole")
	local file = io.open(path, "r")
	check(file ~= nil and file:read("*l") == "kept across runs", "the document survived")
	file:close()
	check(system.deletePreferences("app", { "runs", "name", "flag", "bytes" }), "preferences are deleted")
	check(system.getPreference("app", "runs") == nil, "a deleted preference is gone")
	os.remove(path)
	print("second run read its data back")
end
