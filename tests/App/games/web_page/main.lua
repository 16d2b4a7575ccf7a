-- A web view showing page.html (green, with a red link to the blue two.html) in the middle
-- of a yellow game: prints one "input:" line per "urlRequest" event (the file's name only) and
-- per key the game hears, and whether WebKit's library is mapped before and after the first
-- web view.
local function say(...)
	print("input: " .. table.concat({ ... }, " "))
end

local function webKitMapped()
	local maps = io.open("/proc/self/maps")
	if not maps then
		return "unknown"
	end
	local text = maps:read("*a")
	maps:close()
	return text:find("libWPEWebKit", 1, true) and "yes" or "no"
end

display.newRect(160, 240, 320, 480):setFillColor(1, 1, 0)
print("webkit mapped before the web view: " .. webKitMapped())

-- The web view covers (60, 190) to (260, 290).
local web = native.newWebView(160, 240, 200, 100)
web:addEventListener("urlRequest", function(event)
	local name = event.url and event.url:match("[^/]*$") or "?"
	if event.errorCode then
		say("urlRequest error", name, event.errorMessage)
	else
		say("urlRequest", event.type or "-", name)
	end
	if event.type == "loaded" and name == "page.html" then
		say("ready")
	end
end)
Runtime:addEventListener("key", function(event)
	say("key", event.phase, event.keyName)
end)
web:request("page.html", system.ResourceDirectory)
print("webkit mapped after the first request: " .. webKitMapped())
