-- The button's touch algorithm, the switch and the stepper's repeats while held, driven by
-- synthetic touches on the counted run's frame clock; the run fails at the first failed check.
local widget = require("widget")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local now = 0
local function touch(object, phase, x, y)
	return object:dispatchEvent({ name = "touch", phase = phase, x = x, y = y, id = "finger", time = now, target = object })
end

-- Steps run one per frame; a step that returns false runs again next frame.
local steps, current = {}, 1
local function step(f)
	steps[#steps + 1] = f
end
-- A step that waits until ms milliseconds have passed since it first ran.
local function wait(ms)
	local since
	step(function()
		since = since or now
		return now - since >= ms
	end)
end
Runtime:addEventListener("enterFrame", function(event)
	now = event.time
	local f = steps[current]
	if f and f() ~= false then
		current = current + 1
		if current > #steps then
			print("widgets controls checks passed")
		end
	end
end)

-- The button at 160, 100 spans 70..250 by 75..125.
local inside, outside = { 160, 100 }, { 300, 100 }
local phases, button
button = widget.newButton({ x = 160, y = 100, label = "Go", onEvent = function(event)
	phases[#phases + 1] = event.phase
	check(event.target == button, "onEvent's target is the button")
end })
local view = button._view

local function run(sequence)
	phases = {}
	for _, entry in ipairs(sequence) do
		touch(view, entry[1], unpack(entry[2]))
	end
	return table.concat(phases, " ")
end

-- onEvent alone: every counted phase, an end outside the bounds as "cancelled".
local cases = {
	{ { { "began", inside }, { "ended", inside } }, "began ended" },
	{ { { "began", inside }, { "moved", outside }, { "ended", outside } }, "began moved cancelled" },
	{ { { "began", inside }, { "moved", outside }, { "moved", inside }, { "ended", inside } }, "began moved moved ended" },
	{ { { "began", inside }, { "cancelled", inside } }, "began cancelled" },
	{ { { "moved", inside }, { "ended", inside } }, "" },
}
for i, case in ipairs(cases) do
	local got = run(case[1])
	check(got == case[2], "onEvent case " .. i .. ": " .. got)
end

-- The states while the touch goes out and back in.
phases = {}
touch(view, "began", unpack(inside))
check(view._state == "over" and view._isFocus, "began shows over and takes the focus")
touch(view, "moved", unpack(outside))
check(view._state == "default", "outside shows default")
touch(view, "moved", unpack(inside))
check(view._state == "over", "back inside shows over")
touch(view, "ended", unpack(inside))
check(view._state == "default" and not view._isFocus, "ended shows default and drops the focus")

-- A disabled button ignores every touch.
button:setEnabled(false)
check(run({ { "began", inside }, { "ended", inside } }) == "", "disabled: no events")
check(view._state == "default", "disabled: no over state")
button:setEnabled(true)

-- onPress and onRelease: released only inside; onEvent is not called beside them.
local calls = {}
local pressed = widget.newButton({ x = 160, y = 200, label = "Both",
	onPress = function() calls[#calls + 1] = "press" end,
	onRelease = function() calls[#calls + 1] = "release" end,
	onEvent = function() calls[#calls + 1] = "event" end })
touch(pressed._view, "began", 160, 200)
touch(pressed._view, "ended", 160, 200)
check(table.concat(calls, " ") == "", "onEvent given: onPress and onRelease wait for it, and it is not called either")
pressed:removeSelf()
calls = {}
local plain = widget.newButton({ x = 160, y = 200, label = "Plain",
	onPress = function() calls[#calls + 1] = "press" end,
	onRelease = function() calls[#calls + 1] = "release" end })
touch(plain._view, "began", 160, 200)
touch(plain._view, "ended", 160, 200)
touch(plain._view, "began", 160, 200)
touch(plain._view, "ended", 300, 200)
check(table.concat(calls, " ") == "press release press", "release only inside: " .. table.concat(calls, " "))
check(plain:getLabel() == "Plain", "getLabel")
plain:setLabel("Changed")
check(plain:getLabel() == "Changed", "setLabel")

-- A theme with the alpha fade: the label fades to 0.5 over 50 ms and back.
widget.setTheme("widget_theme_ios")
local faded = widget.newButton({ x = 160, y = 300, label = "Fade" })
touch(faded._view, "began", 160, 300)
wait(100)
step(function()
	check(math.abs(faded._view._label.alpha - 0.5) < 0.01, "faded to half: " .. faded._view._label.alpha)
	touch(faded._view, "ended", 160, 300)
end)
wait(100)
step(function()
	check(faded._view._label.alpha == 1, "back to 1")
	-- A label colour of its own keeps the label from fading.
	local coloured = widget.newButton({ x = 160, y = 360, label = "Own", labelColor = { default = { 1, 0, 0 }, over = { 0, 1, 0 } } })
	touch(coloured._view, "began", 160, 360)
	faded._coloured = coloured
end)
wait(100)
step(function()
	check(faded._coloured._view._label.alpha == 1, "own colours: no fade")
	touch(faded._coloured._view, "ended", 160, 360)
	widget.setTheme("widget_theme_ios7")
end)

-- Switches: on/off toggles on an end inside, radio buttons of one group exclude each other.
step(function()
	local onOff = widget.newSwitch({ x = 60, y = 420 })
	check(onOff.isOn == false, "off at first")
	touch(onOff._view, "began", 60, 420)
	touch(onOff._view, "ended", 60, 420)
	check(onOff.isOn == true, "toggled on")
	touch(onOff._view, "began", 60, 420)
	touch(onOff._view, "ended", 300, 20)
	check(onOff.isOn == true, "an end outside leaves it")
	local group = display.newGroup()
	local first = widget.newSwitch({ x = 150, y = 420, switchType = "radio", initialSwitchState = true })
	local second = widget.newSwitch({ x = 200, y = 420, switchType = "radio" })
	group:insert(first)
	group:insert(second)
	touch(second._view, "began", 200, 420)
	touch(second._view, "ended", 200, 420)
	check(second.isOn and not first.isOn, "the other radio goes off")
	first:setState({ isOn = true })
	check(first.isOn and not second.isOn, "setState on a radio")
	group:removeSelf()
	onOff:removeSelf()
end)

-- The stepper steps on the touch, again every 100 ms while held, twice as fast after three
-- repeats, stops at its maximum and when let go.
local stepper, heard
step(function()
	heard = {}
	stepper = widget.newStepper({ x = 160, y = 440, initialValue = 0, maximumValue = 9, timerIncrementSpeed = 100,
		changeSpeedAtIncrement = 3, onPress = function(event)
			heard[#heard + 1] = event.phase .. ":" .. event.value
		end })
	touch(stepper._view, "began", 200, 440)
	check(stepper:getValue() == 1 and heard[1] == "increment:1", "the touch steps once")
	stepper._heldSince = now
end)
step(function()
	return now - stepper._heldSince >= 360
end)
step(function()
	-- 100, 200, 300 ms: three repeats; then every 50 ms.
	local value = stepper:getValue()
	check(value >= 4 and value <= 6, "repeats while held: " .. value)
	return true
end)
step(function()
	return now - stepper._heldSince >= 1000
end)
step(function()
	check(stepper:getValue() == 9, "stopped at the maximum: " .. stepper:getValue())
	check(heard[#heard] == "maxLimit:9", "the limit is heard: " .. heard[#heard])
	touch(stepper._view, "ended", 200, 440)
	stepper:setValue(5)
	touch(stepper._view, "began", 120, 440)
	touch(stepper._view, "ended", 120, 440)
	check(stepper:getValue() == 4, "minus steps down")
	stepper._letGo = now
end)
step(function()
	return now - stepper._letGo >= 300
end)
step(function()
	check(stepper:getValue() == 4, "no repeats after the release")
	stepper:removeSelf()
end)
