-- Errors of require name the line of the game (or module) that required, never the engine's
-- own chunk; errors raised by a module's code keep their own position.
local failures = 0
local function expectError(label, pattern, ok, message)
	if ok or type(message) ~= "string" or not string.find(message, pattern)
		or string.find(message, '[string "init"]', 1, true) then
		failures = failures + 1
		print("check failed: " .. label .. ": " .. tostring(message))
	end
end

local function requireMissing()
	local module = require("no.such.module")
	return module
end
expectError("missing module", "main%.lua:13: module 'no%.such%.module' not found:", pcall(requireMissing))
expectError("missing module inside a module", "helper%.lua:2: module 'helper%.needs%.this' not found:",
	pcall(function()
		local helper = require("helper")
		return helper
	end))
expectError("a module's own error", "broken%.lua:3: attempt to index local 'settings'", pcall(function()
	local broken = require("broken")
	return broken
end))
expectError("a module that failed before", "main%.lua:28: loop or previous error loading module 'broken'",
	pcall(function()
		local again = require("broken")
		return again
	end))
expectError("a loop", "loop_second%.lua:2: loop or previous error loading module 'loop_first'",
	pcall(function()
		local first = require("loop_first")
		return first
	end))
-- Called by pcall itself, require has no line of the game to name.
expectError("called through pcall", "^module 'not%.here' not found:", pcall(require, "not.here"))
local _, trace = xpcall(function()
	local deep = require("broken_deep")
	return deep
end, debug.traceback)
if not (string.find(trace, "broken_deep%.lua:4: in function 'explode'") and string.find(trace, "broken_deep%.lua:6: in main chunk")) then
	failures = failures + 1
	print("check failed: a module's own error keeps the module's frames: " .. tostring(trace))
end
local found = require("json")
if type(found) ~= "table" or type(found.encode) ~= "function" then
	failures = failures + 1
	print("check failed: a module that exists")
end
if failures == 0 then
	print("require checks passed")
end

local settings = require("game.settings")
print("never reached", settings)
