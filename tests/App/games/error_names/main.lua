-- A listener fails in a module of a sub-folder; then a module with a syntax error is required.
local helper = require "lib.helper"

Runtime:addEventListener("unhandledError", function(event)
	print("trace: " .. event.stackTrace:gsub("\n", " | "))
end)
local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 2 then
		helper.fail()
	elseif frames == 3 then
		local _, message = pcall(require, "lib.broken")
		print("broken: " .. message:gsub("\n", " | "))
	elseif frames == 4 then
		print("error names done")
	end
end)
