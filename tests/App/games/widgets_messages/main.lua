-- The widget library's error and warning texts, and groups that remove their widgets first.
local widget = require("widget")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function raises(expected, f, ...)
	local ok, message = pcall(f, ...)
	check(not ok, "expected the error " .. expected)
	check(tostring(message):find(expected, 1, true) ~= nil, "got '" .. tostring(message) .. "' for " .. expected)
end

check(widget.version == "2.0" and widget.themeName == "widget_theme_ios7" and widget.isSeven() and not widget.isHolo(),
	"the default theme on Linux")

raises("ERROR: widget.newSlider: width expected, got nil", widget.newSlider, {})
raises("ERROR: widget.newSlider: height expected, got nil", widget.newSlider, { orientation = "vertical" })
raises("ERROR: widget.newSlider: Unexpected orientation diagonal", widget.newSlider, { orientation = "diagonal" })
raises("ERROR: widget.newButton: width expected, got nil", widget.newButton, { defaultFile = "b.png" })
raises("ERROR: widget.newProgressView: width expected, got nil", widget.newProgressView, {})
raises("ERROR: widget.newSwitch: setState - isOn (true/false) expected, got nil", function()
	widget.newSwitch({}):setState({})
end)
raises("ERROR: widget.newTabBar: width passed is too small to fit the tab items inside, you need a width of at least ",
	widget.newTabBar, { width = 40, buttons = { { label = "First" }, { label = "Second" } } })
raises("ERROR: widget.newTableView: width expected, got nil", widget.newTableView, { height = 100 })

-- The requirement checks, with and without a theme.
raises("ERROR: widget.newX: theme data file expected, got nil", widget._checkRequirements, {}, { sheet = "s.png" }, "widget.newX")
raises("ERROR: widget.newX: Theme sheet expected, got nil", widget._checkRequirements, {}, { data = "d" }, "widget.newX")
raises("ERROR: widget.newX: Attempt to create a widget with no custom imageSheet set and no theme set, if you want to use a theme, you must call widget.setTheme( theme )",
	widget._checkRequirements, {}, nil, "widget.newX")
local theme = widget.theme
widget.theme = nil
raises("ERROR: widget.newX: Attempt to create a widget with no custom imageSheet data set and no theme set, if you want to use a theme, you must call widget.setTheme( theme )",
	widget._checkRequirements, {}, nil, "widget.newX")
widget.theme = theme

-- A theme without a kind: the warning, then the error.
package.preload.bare_theme = function()
	return {}
end
widget.setTheme("bare_theme")
raises("ERROR: widget.newStepper: Attempt to create a widget with no custom imageSheet set", widget.newStepper, {})
widget.setTheme("widget_theme_android_holo_dark")
check(widget.isHolo() and not widget.isSeven(), "holo")

-- A group removes its widgets, last first, before itself: their finalizers run and their frame
-- listeners go.
local order = {}
local outer = display.newGroup()
local inner = display.newGroup()
outer:insert(widget.newButton({ label = "A", id = "first" }))
outer:insert(inner)
local tableView = widget.newTableView({ width = 100, height = 100, id = "table" })
inner:insert(tableView)
outer:insert(widget.newSpinner({ id = "last" }))
for i = 1, outer.numChildren do
	local child = outer[i]
	local children = child._isWidget and { child } or { child[1] }
	for _, w in ipairs(children) do
		local finalize = w._finalize
		w._finalize = function(self)
			order[#order + 1] = self.id
			if finalize then
				finalize(self)
			end
		end
	end
end
local view = tableView._view
check(Runtime:hasEventListener("enterFrame", view), "the table view listens to frames")
outer:removeSelf()
check(table.concat(order, " ") == "last table first", "removed last first: " .. table.concat(order, " "))
check(not Runtime:hasEventListener("enterFrame", view), "its frame listener is gone")
check(outer.parent == nil, "the group itself is gone")
-- A scroll view removes the widgets in its content first too.
local scroll = widget.newScrollView({ width = 100, height = 100 })
local held = widget.newButton({ label = "In" })
scroll:insert(held)
local finalized = false
held._finalize = function()
	finalized = true
end
scroll:removeSelf()
check(finalized, "the button in the scroll view went first")

-- The sheet at the screen's density: the 2x image where a point covers two pixels.
print("widgets theme sheet: " .. widget.theme.button.sheet)
print("widgets messages checks passed")
