-- Groups from scripts: the property tables' reads, writes, methods, texts and errors, and
-- the life of a proxy. The run fails at the first failed check.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function near(a, b)
	return type(a) == "number" and math.abs(a - b) < 1e-4
end

local function fails(pattern, f, ...)
	local ok, message = pcall(f, ...)
	check(not ok, "expected an error matching " .. pattern)
	check(string.find(tostring(message), pattern, 1, true), "error was: " .. tostring(message))
end

local stage = display.getCurrentStage()
check(type(stage) == "table", "getCurrentStage gives a table")
check(stage == display.getCurrentStage(), "one table per object")

-- Writes and the values read back.
do
	local g = display.newGroup()
	local nan = 0 / 0
	local cases = {
		{ "x", 10, 10 }, { "y", -5.5, -5.5 }, { "rotation", 45, 45 }, { "xScale", 2, 2 }, { "yScale", 0.5, 0.5 },
		{ "alpha", 0.5, 127 / 255 }, { "alpha", 2, 1 }, { "alpha", -1, 0 }, { "alpha", nan, 0 },
		{ "alpha", "0.5", 127 / 255 }, { "anchorX", 0.25, 0.25 }, { "anchorY", 1, 1 },
		{ "isVisible", false, false }, { "isVisible", true, true }, { "isHitTestable", true, true },
		{ "anchorChildren", true, true }, { "anchorChildren", false, false }, { "xOrigin", 7, 7 },
	}
	for _, case in ipairs(cases) do
		local key, value, expected = case[1], case[2], case[3]
		g[key] = value
		local got = g[key]
		if type(expected) == "number" then
			check(near(got, expected), key .. " = " .. tostring(value) .. " reads " .. tostring(got))
		else
			check(got == expected, key .. " = " .. tostring(value) .. " reads " .. tostring(got))
		end
		check(rawget(g, key) == nil, key .. " is not stored in the table")
	end
	check(g.x == 7, "xOrigin moves x")
	g:removeSelf()
end

-- Keys that are read-only, hidden or the script's own.
do
	local g = display.newGroup()
	local other = display.newGroup()
	g.parent = other
	check(g.parent == stage, "parent is read-only")
	check(rawget(g, "parent") == nil, "a read-only write stores nothing")
	g.myData = 5
	check(rawget(g, "myData") == 5 and g.myData == 5, "own fields are raw")
	g[3] = 7
	check(rawget(g, 3) == nil and g[3] == nil, "numeric keys store nothing")
	g["4"] = 7
	check(rawget(g, "4") == nil, "numeric strings store nothing")
	check(g.noSuchKey == nil, "unknown keys read nil")
	check(g.numChildren == 0 and g.length == 0, "an empty group")
	check(type(g.dispatchEvent) == "function", "class methods come from the class table")
	g.numChildren = 9
	check(rawget(g, "numChildren") == 9, "writing numChildren stores a raw field")
	check(g.stage == stage, "stage of an object on the stage")
	local bounds = g.contentBounds
	check(bounds.xMin == 0 and bounds.yMin == 0 and bounds.xMax == 0 and bounds.yMax == 0, "empty bounds are zeros")
	check(g.contentWidth == 0 and g.contentHeight == 0, "empty extents are 0")
	check(g.maskX == 0 and g.isHitTestMasked == false, "no mask")
	check(g._type == "GroupObject", "_type of a group: " .. tostring(g._type))
	check(string.find(g._defined, "main.lua:", 1, true), "_defined: " .. tostring(g._defined))
	g.x = 1
	check(string.find(g._lastChange, "main.lua:" .. (debug.getinfo(1, "l").currentline - 1), 1, true),
		"_lastChange: " .. tostring(g._lastChange))
	-- Writers from two chunks in turn: each write names its own chunk and line.
	local writer = assert(loadstring("local o = ...\n\no.y = 2", "=otherChunk"))
	for _ = 1, 2 do
		writer(g)
		check(string.find(g._lastChange, "otherChunk:3", 1, true), "_lastChange from another chunk: " .. tostring(g._lastChange))
		g.y = 3
		check(string.find(g._lastChange, "main.lua:" .. (debug.getinfo(1, "l").currentline - 1), 1, true),
			"_lastChange back in main.lua: " .. tostring(g._lastChange))
	end
	local text = g._properties
	check(type(text) == "string" and text:sub(1, 2) == "{ ", "group properties are braced: " .. tostring(text))
	check(string.find(text, '"x": 1', 1, true) and string.find(text, '"numChildren": 0', 1, true), text)
	check(not string.find(text, "stageWidth", 1, true), "keys marked # are not listed")
	check(string.find(stage._properties, '"setFocus"', 1, true) == nil, "methods are not listed")
	g:removeSelf()
	other:removeSelf()
end

-- Errors of bad input.
do
	local g = display.newGroup()
	fails("ERROR: nil key supplied for property lookup.", function() return g[nil] end)
	fails("ERROR: table expected. If this is a function call, you might have used '.' instead of ':'",
		function() g.translate(10, 20) end)
	fails("ERROR: o.anchorX can only be set to a number.", function() g.anchorX = "0.5" end)
	fails("ERROR: o.anchorY can only be set to a number.", function() g.anchorY = nil end)
	fails("ERROR: attempt to insert display object into itself", function() g:insert(g) end)
	fails("bad argument #1", function() g:translate("left", 1) end)
	fails("bad argument #1", function() g:localToContent(nil, 1) end)
	fails("only available in graphicsCompatibility 1.0 mode", function() g:setReferencePoint(nil) end)
	fails("FilePath expected", function() g:setMask(io.stdout) end)
	g:setMask(nil)
	local x, y = g:contentToLocal("a", {})
	check(x == 0 and y == 0, "contentToLocal takes non-numbers as 0")
	-- A userdata that is not a proxy in "_proxy" makes the table no proxy at all.
	local proxy = rawget(g, "_proxy")
	g._proxy = io.stdout
	check(g.x == nil, "a foreign _proxy reads nil")
	fails("attempt to call method 'translate'", function() g:translate(1, 1) end)
	-- Whatever else "_proxy" holds, reads give nil and writes are dropped.
	local plain, marked = newproxy(false), newproxy(true)
	for _, odd in ipairs({ 7, "_proxy", {}, plain, marked, getmetatable(g), print }) do
		rawset(g, "_proxy", odd)
		g.x = 5
		g[3] = 5
		check(g.x == nil and rawget(g, "x") == nil and rawget(g, 3) == nil, "an odd _proxy: " .. tostring(odd))
	end
	rawset(g, "_proxy", proxy)
	check(g.x == 0, "the real _proxy works again")
	check(system.__proxyregister("TestClass", {}) == true, "registering a class")
	check(system.__proxyregister({}, {}) == false, "a class needs a name")
	check(system.__proxyregister("TestClass") == false, "a class needs a table")
	g:removeSelf()
end

-- Children, order and insertion.
do
	local g = display.newGroup()
	local a, b, c = display.newGroup(), display.newGroup(), display.newGroup()
	g:insert(a)
	g:insert(b)
	g:insert(1, c)
	check(g.numChildren == 3 and g[1] == c and g[2] == a and g[3] == b, "insert appends; insert(1) puts first")
	check(g[0] == nil and g[4] == nil, "indices outside the children read nil")
	check(a.parent == g and a:getParent() == g, "parent of a child")
	a:toFront()
	check(g[3] == a, "toFront draws last")
	a:toBack()
	check(g[1] == a, "toBack draws first")
	local d = display.newGroup()
	g:insert(99, d)
	check(g[4] == d, "an index past the end appends")
	check(g:remove(0) == nil, "remove(0) gives nil")
	check(g:remove(stage) == nil, "removing a non-child gives nil")
	d.tag = "kept"
	check(g:remove(d) == d, "remove gives the child's table")
	check(d.parent == nil and d.stage == nil, "a removed object is off the stage")
	g:insert(d)
	check(d.parent == g and d.tag == "kept" and g.numChildren == 4, "re-inserted with its table intact")
	check(g:remove(1) == a, "remove by index")
	display.remove(b)
	check(g.numChildren == 2, "display.remove takes the object out")
	display.remove(nil)
	g:removeSelf()
	fails("ERROR: attempt to remove an object that's already been removed", function() g:remove(1) end)
end

-- A script that calls a proxy's collector itself changes nothing.
do
	local g = display.newGroup()
	local proxy = rawget(g, "_proxy")
	local collect = getmetatable(proxy).__gc
	collect(proxy)
	collect(proxy)
	g.x = 4
	check(g.x == 4 and g.parent == stage, "the object still answers through its table")
	g:removeSelf()
end

-- Insertions that would break the tree are refused without harm.
do
	local a, b = display.newGroup(), display.newGroup()
	a:insert(b)
	b:insert(a)
	check(b.parent == a and a.parent == stage, "a group cannot go into its own child")
	a:insert(stage)
	check(stage.parent == nil and a.numChildren == 1, "the stage cannot be inserted")
	fails("ERROR: table expected", function() a:insert(nil) end)
	fails("ERROR: table expected", function() a.insert(b) end)
	check(a[1.5] == b and a[-1] == nil, "indices are converted to integers")
	local g = display.newGroup(stage)
	check(g.parent == stage and g.numChildren == 0, "the stage is no child to adopt")
	local h = display.newGroup(1, "two")
	check(h.numChildren == 0, "arguments that are not objects are ignored")
	g:removeSelf()
	h:removeSelf()
	a:removeSelf()
end

-- Transforms and point conversion.
do
	local g = display.newGroup()
	g:translate(100, 50)
	g:rotate(90)
	local x, y = g:localToContent(10, 0)
	check(near(x, 100) and near(y, 60), "localToContent: " .. x .. ", " .. y)
	x, y = g:contentToLocal(100, 60)
	check(near(x, 10) and near(y, 0), "contentToLocal: " .. x .. ", " .. y)
	g:scale(2, 3)
	check(g.xScale == 2 and g.yScale == 3, "scale multiplies")
	local inner = display.newGroup()
	g:insert(inner)
	check(inner.parent == g, "inserted into a group")
	inner.x = 5
	x, y = inner:localToContent(0, 0)
	check(near(x, 100) and near(y, 60), "nested: " .. x .. ", " .. y)
	g:removeSelf()
end

-- newGroup adopts children of one parent and keeps them in place.
do
	local holder = display.newGroup()
	local a, b = display.newGroup(), display.newGroup()
	holder:insert(a)
	holder:insert(b)
	a.x, a.y = 30, 40
	b.x, b.y = 50, 70
	local other = display.newGroup()
	local g = display.newGroup(a, b, other)
	check(g.parent == holder and g.x == 30 and g.y == 40, "the group takes the first child's place")
	check(a.parent == g and b.parent == g and other.parent == stage, "children of the same parent move in")
	check(a.x == 0 and b.x == 20 and b.y == 30, "moved children keep their place")
	holder:removeSelf()
	other:removeSelf()
end

-- Events: the script's own, and finalize after removal and collection.
do
	local g = display.newGroup()
	local seen
	g:addEventListener("custom", function(event) seen = event.target end)
	g:dispatchEvent({ name = "custom", target = g })
	check(seen == g, "a script's own event reaches its listener")
	local finalized = 0
	local f = display.newGroup()
	f:addEventListener("finalize", function() finalized = finalized + 1 end)
	f:removeSelf()
	collectgarbage()
	check(finalized == 1, "finalize runs once when the orphans are released: " .. finalized)
	check(f.x == nil, "a finalized object reads nil")
	f.x = 3
	check(rawget(f, "x") == 3, "a finalized object's table is plain")
	fails("attempt to call method 'removeSelf'", function() f:removeSelf() end)
	g:removeSelf()
end

-- The stage's focus.
do
	local g = display.newGroup()
	stage:setFocus(g)
	stage:setFocus(nil)
	stage:setFocus(g, nil)
	check(stage.numChildren >= 0, "stage reads through the group table")
	g:removeSelf()
end

-- A game's own metatable over a group: its Lua functions see every access, number writes
-- and reads included, and reach the object through the engine's; a table as __newindex
-- takes the writes raw.
do
	local g = display.newGroup()
	local engine = getmetatable(g)
	local seen = {}
	setmetatable(g, {
		__index = function(t, k)
			seen[#seen + 1] = "get " .. tostring(k)
			return engine.__index(t, k)
		end,
		__newindex = function(t, k, v)
			seen[#seen + 1] = "set " .. tostring(k)
			engine.__newindex(t, k, v)
		end,
	})
	for i = 1, 3 do
		g.x = i * 10
	end
	local x = g.x
	check(x == 30, "x written through the game's metamethods reads " .. tostring(x))
	check(#seen == 4 and seen[1] == "set x" and seen[3] == "set x" and seen[4] == "get x",
		"the game's metamethods saw " .. table.concat(seen, ", "))
	local store = {}
	setmetatable(g, { __index = store, __newindex = store })
	g.x = 99
	check(store.x == 99 and g.x == 99 and rawget(g, "x") == nil, "a table as __newindex takes the write")
	setmetatable(g, engine)
	check(g.x == 30, "the object kept its x: " .. tostring(g.x))
	g:removeSelf()
end

print("display checks passed")
