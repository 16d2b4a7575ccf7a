-- Dispatch semantics of Runtime, display-object and script-made dispatchers; the run
-- fails at the first failed check.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

-- The last truthy answer wins; with no truthy answer the result is false.
do
	local d = system.newEventDispatcher()
	d:addEventListener("ask", function() return "first" end)
	d:addEventListener("ask", function() return "second" end)
	check(d:dispatchEvent({ name = "ask" }) == "second", "later truthy answer wins")
	local e = system.newEventDispatcher()
	e:addEventListener("ask", function() return "only" end)
	e:addEventListener("ask", function() return nil end)
	check(e:dispatchEvent({ name = "ask" }) == "only", "earlier truthy answer kept")
	local f = system.newEventDispatcher()
	f:addEventListener("ask", function() end)
	check(f:dispatchEvent({ name = "ask" }) == false, "no truthy answer gives false")
	check(f:dispatchEvent({ name = "nobody" }) == false, "no listener gives false")
end

-- Functions run before tables, each kind in the order added; duplicates run twice.
do
	local d = system.newEventDispatcher()
	local log = {}
	local t = { ping = function(self, event) log[#log + 1] = "table:" .. event.name end }
	local f = function() log[#log + 1] = "f" end
	d:addEventListener("ping", t)
	d:addEventListener("ping", f)
	d:addEventListener("ping", f)
	d:addEventListener("ping", { })
	d:dispatchEvent({ name = "ping" })
	check(table.concat(log, ",") == "f,f,table:ping", "order was " .. table.concat(log, ","))
end

-- Changes during a dispatch: a removed listener is skipped, an added one waits.
do
	local d = system.newEventDispatcher()
	local log = {}
	local second, late
	late = function() log[#log + 1] = "late" end
	local first = function()
		log[#log + 1] = "first"
		d:removeEventListener("go", second)
		d:addEventListener("go", late)
	end
	second = function() log[#log + 1] = "second" end
	local third = { go = function() log[#log + 1] = "third" end }
	d:addEventListener("go", first)
	d:addEventListener("go", second)
	d:addEventListener("go", third)
	d:dispatchEvent({ name = "go" })
	check(table.concat(log, ",") == "first,third", "first dispatch ran " .. table.concat(log, ","))
	log = {}
	d:removeEventListener("go", first)
	d:dispatchEvent({ name = "go" })
	check(table.concat(log, ",") == "late,third", "second dispatch ran " .. table.concat(log, ","))
end

-- A table listener removed by an earlier one is skipped as well.
do
	local d = system.newEventDispatcher()
	local ran = false
	local victim = { go = function() ran = true end }
	d:addEventListener("go", function() d:removeEventListener("go", victim) end)
	d:addEventListener("go", victim)
	d:dispatchEvent({ name = "go" })
	check(not ran, "removed table listener was called")
end

-- Registry bookkeeping.
do
	local d = system.newEventDispatcher()
	local f = function() end
	check(d:removeEventListener("x", f) == nil, "removing a stranger gives nil")
	check(d:respondsToEvent("x") == nil, "no listeners, no response")
	check(d:addEventListener("x", f) == true, "adding gives true")
	check(d:hasEventListener("x", f), "listener is registered")
	check(d:respondsToEvent("x") ~= nil, "responds once a listener is in")
	check(d:removeEventListener("x", f) == true, "removing gives true")
	check(d:respondsToEvent("x") == nil, "the last removal drops the name")
	check(d._functionListeners.x == nil, "the empty array is gone")

	d.tap = function() return "tapped" end
	d:addEventListener("tap")
	check(d:hasEventListener("tap", d), "a table with a field of the name listens itself")
	check(d:dispatchEvent({ name = "tap" }) == "tapped", "the table's method answered")

	local ok, message = pcall(d.addEventListener, d, "y", 42)
	check(not ok and string.find(message, "addEventListener: listener cannot be nil: nil", 1, true),
		"bad listener error: " .. tostring(message))
end

-- A listener error propagates out of dispatchEvent.
do
	local d = system.newEventDispatcher()
	d:addEventListener("boom", function() error("listener fails") end)
	local ok, message = pcall(d.dispatchEvent, d, { name = "boom" })
	check(not ok and string.find(message, "listener fails", 1, true), "error propagates")
end

-- Physics listeners are counted across all dispatchers; event sources per Runtime.
do
	local begun, ended = {}, {}
	system.beginListener = function(name) begun[name] = (begun[name] or 0) + 1 end
	system.endListener = function(name) ended[name] = (ended[name] or 0) + 1 end
	local a = function() end
	local b = function() end
	Runtime:addEventListener("collision", a)
	Runtime:addEventListener("collision", b)
	check(begun.collision == 1, "second collision listener begins nothing")
	Runtime:removeEventListener("collision", a)
	check(ended.collision == nil, "one collision listener remains")
	Runtime:removeEventListener("collision", b)
	check(ended.collision == 1, "the last collision listener ends the source")

	Runtime:addEventListener("orientation", a)
	Runtime:addEventListener("orientation", b)
	check(begun.orientation == 1, "orientation source begun once")
	Runtime:removeEventListener("orientation", a)
	Runtime:removeEventListener("orientation", b)
	check(ended.orientation == 1, "orientation source ended once")
	check(begun.enterFrame == nil, "enterFrame is no event source")
end

-- Display objects tell their native side which kinds of listener they have.
do
	local prototype = debug.getregistry().DisplayObject
	check(type(prototype) == "table", "the display-object prototype is registered")
	local switched = {}
	local object = setmetatable({}, { __index = prototype })
	function object:_setHasListener(name, on)
		switched[#switched + 1] = name .. "=" .. tostring(on)
	end
	local f, g = function() end, function() end
	object:addEventListener("touch", f)
	object:addEventListener("touch", g)
	object:removeEventListener("touch", f)
	object:removeEventListener("touch", g)
	object:removeEventListener("tap", f)
	check(table.concat(switched, ",") == "touch=true,touch=false,tap=false", "switched " .. table.concat(switched, ","))
end

-- Library additions of the start-up chunk.
do
	local copy = table.copy({ 1, 2 }, { 3 }, { 4, nil, 5 })
	check(#copy == 4 and copy[3] == 3 and copy[4] == 4, "table.copy stops each source at its first nil")
	check(table.indexOf({ "a", "b", "b" }, "b") == 2, "indexOf finds the first")
	check(table.indexOf("nope", 1) == nil, "indexOf of a non-table")
	check(math.round(-0.5) == 0 and math.round(2.5) == 3, "math.round")
	check(string.starts("orvane", "orv") and not string.starts("orvane", "vane"), "string.starts")
	check(string.ends("orvane", "vane") and string.ends("orvane", "") and not string.ends("o", "orv"), "string.ends")
	local cloned = cloneArray({ 1, 2, 3 })
	check(#cloned == 3 and cloned[3] == 3, "cloneArray")
	local country = system.getInfo("isoCountryCode")
	check(country == string.lower(system.getPreference("locale", "country") or ""), "the country code is the locale's, lower case")

	local ok, message = pcall(require, "scenes/menu")
	check(not ok and message == "Error calling 'require(\"scenes/menu\")'. Lua requires package names to use '.' as "
		.. "path separators, not '/'. Replace the '/' characters with '.' and try again.", "slash error: " .. message)
	check(require("json") == require("json"), "require still loads modules")
	check(Runtime.verifyListener({ go = print }, "go") and not Runtime.verifyListener({}, "go"), "verifyListener")
	check(Runtime.callListener({ go = function(self, v) return v end }, "go", 7) == 7, "callListener")
end

-- The frame ID follows the "enterFrame" events.
local frames = 0
local firstId = Runtime.getFrameID()
Runtime:addEventListener("enterFrame", function(event)
	frames = frames + 1
	check(Runtime.getFrameID() == event.frame + 1, "frame ID follows the frame")
	check(Runtime.getFrameStartTime() == event.time, "frame start time")
	if frames == 3 then
		check(firstId == 1, "frame ID before the first frame")
		print("dispatch checks passed")
	end
end)
