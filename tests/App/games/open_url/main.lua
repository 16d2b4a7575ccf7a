-- Says what URL the app was launched with and which one opened it.
local launch = ...
print("launch url: " .. tostring(type(launch) == "table" and launch.url))
Runtime:addEventListener("system", function(event)
	if event.type == "applicationOpen" then
		print("opened with " .. event.url)
	end
end)
