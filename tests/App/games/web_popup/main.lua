-- A web popup in a rectangle over a yellow game, showing a magenta page beside main.lua;
-- prints one line per "urlRequest" event it is asked about, and when the page has loaded.
display.newRect(160, 240, 320, 480):setFillColor(1, 1, 0)
-- The popup covers (20, 40) to (140, 100).
native.showWebPopup(20, 40, 120, 60, "page.html", {
	baseUrl = system.ResourceDirectory,
	urlRequest = function(event)
		print("popup: urlRequest " .. tostring(event.url) .. " " .. tostring(event.errorCode))
		return true
	end,
})
