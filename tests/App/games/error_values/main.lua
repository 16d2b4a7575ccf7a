-- Error values that are not strings, raised in successive frames.
local raisers = {
	function() error({ code = 42 }) end,
	function() error() end,
	function() error(setmetatable({}, { __tostring = function() return "an error object's own text" end })) end,
	function() error(12.5) end,
}
local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if raisers[frames] then
		raisers[frames]()
	elseif frames == #raisers + 1 then
		print("error values reported")
	end
end)
