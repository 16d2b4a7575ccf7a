-- 10,000 function listeners of "enterFrame", each doing a little work.
local count = 10000
local calls = 0
for i = 1, count do
	Runtime:addEventListener("enterFrame", function(event)
		calls = calls + 1
	end)
end
