-- In the simulator every function of the library is a dummy that answers nil.
local realGetInfo = system.getInfo
system.getInfo = function(key)
	if key == "environment" then
		return "simulator"
	end
	return realGetInfo(key)
end
local iCloud = require("plugin.iCloud")
system.getInfo = realGetInfo

local count = 0
for name, f in pairs(iCloud) do
	count = count + 1
	local count, result = select("#", f({ onComplete = function() end })), f("name")
	if count ~= 1 or result ~= nil then
		error("check failed: " .. name .. " answers nil")
	end
end
if count ~= 26 then
	error("check failed: 26 dummies, not " .. count)
end
print("simulator checks passed")
