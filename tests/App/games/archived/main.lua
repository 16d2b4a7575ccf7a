local helper = require("helper")
print("main.lu says: " .. helper.greeting)
print("launch analytics: " .. require("launchpad").launchAnalytics())
Runtime:addEventListener("enterFrame", function(event)
	if event.frame == 3 then
		print("archived game reached frame 3")
	end
end)
