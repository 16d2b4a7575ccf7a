-- Every scene-change effect, checked on each frame of the change (the counted run's clock
-- steps 1000/30 ms a frame) against its start and end values and easing; then the tweens'
-- immunity to scripts' pauses. The run fails at the first failed check.
local composer = require("composer")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local W, H = display.contentWidth, display.contentHeight
local time = 400

-- {leaving {key = {start, end}}, entering {...}, flags}; keys left out stay at rest.
local fadeOut, fadeIn = { alpha = { 1, 0 } }, { alpha = { 0, 1 } }
local function plus(a, b, c)
	local result = {}
	for _, t in ipairs({ a, b or {}, c or {} }) do
		for k, v in pairs(t) do
			result[k] = v
		end
	end
	return result
end
local zoomOut = { x = { 0, W / 2 }, y = { 0, H / 2 }, xScale = { 1, 0.001 }, yScale = { 1, 0.001 } }
local zoomOutIn = { x = { W / 2, 0 }, y = { H / 2, 0 }, xScale = { 0.001, 1 }, yScale = { 0.001, 1 } }
local zoomIn = { x = { 0, -W / 2 }, y = { 0, -H / 2 }, xScale = { 1, 2 }, yScale = { 1, 2 } }
local zoomInIn = { x = { -W / 2, 0 }, y = { -H / 2, 0 }, xScale = { 2, 1 }, yScale = { 2, 1 } }
local rotOut, rotIn = { rotation = { 0, -360 } }, { rotation = { -360, 0 } }
local zoomInRot = { x = { 0, W / 2 }, y = { 0, H / 2 }, xScale = { 1, 2 }, yScale = { 1, 2 } }
local zoomInRotIn = { x = { W / 2, 0 }, y = { H / 2, 0 }, xScale = { 2, 1 }, yScale = { 2, 1 } }
local flipOut, flipIn = { x = { 0, W / 2 }, xScale = { 1, 0.001 } }, { x = { W / 2, 0 }, xScale = { 0.001, 1 } }
local slide = { concurrent = true, sceneAbove = true, ease = easing.outQuad }
local hide = { hideOnOut = true }
local cases = {
	{ "fade", fadeOut, fadeIn },
	{ "crossFade", fadeOut, fadeIn, { concurrent = true } },
	{ "zoomOutIn", zoomOut, zoomOutIn, hide },
	{ "zoomOutInFade", plus(zoomOut, fadeOut), plus(zoomOutIn, fadeIn), hide },
	{ "zoomInOut", zoomIn, zoomInIn, hide },
	{ "zoomInOutFade", plus(zoomIn, fadeOut), plus(zoomInIn, fadeIn), hide },
	{ "flip", flipOut, flipIn },
	{ "flipFadeOutIn", plus(flipOut, fadeOut), plus(flipIn, fadeIn) },
	{ "zoomOutInRotate", plus(zoomOut, rotOut), plus(zoomOutIn, rotIn), hide },
	{ "zoomOutInFadeRotate", plus(zoomOut, fadeOut, rotOut), plus(zoomOutIn, fadeIn, rotIn), hide },
	{ "zoomInOutRotate", plus(zoomInRot, rotOut), plus(zoomInRotIn, rotIn), hide },
	{ "zoomInOutFadeRotate", plus(zoomInRot, fadeOut, rotOut), plus(zoomInRotIn, fadeIn, rotIn), hide },
	{ "fromRight", {}, { x = { W, 0 } }, slide },
	{ "fromLeft", {}, { x = { -W, 0 } }, slide },
	{ "fromTop", {}, { y = { -H, 0 } }, slide },
	{ "fromBottom", {}, { y = { H, 0 } }, slide },
	{ "slideLeft", { x = { 0, -W } }, { x = { W, 0 } }, slide },
	{ "slideRight", { x = { 0, W } }, { x = { -W, 0 } }, slide },
	{ "slideDown", { y = { 0, H } }, { y = { -H, 0 } }, slide },
	{ "slideUp", { y = { 0, -H } }, { y = { H, 0 } }, slide },
}
check(#cases == 20, "twenty effects")

local rest = { x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0, alpha = 1 }
local function near(a, b)
	return math.abs(a - b) < 0.01
end

-- The values of a part at elapsed ms into it of length ms.
local function expected(values, elapsed, length, ease)
	local result = {}
	for key, value in pairs(rest) do
		local range = values[key]
		if range then
			local t = math.min(math.max(elapsed, 0), length)
			value = ease(t, length, range[1], range[2] - range[1])
		end
		result[key] = value
	end
	return result
end

local function checkView(view, values, what)
	for key, value in pairs(values) do
		check(near(view[key], value), what .. " " .. key .. " is " .. tostring(view[key]) .. ", not " .. value)
	end
end

local function indexOf(view)
	for i = 1, composer.stage.numChildren do
		if composer.stage[i] == view then
			return i
		end
	end
end

local scenes = {}
for _, name in ipairs({ "a", "b" }) do
	local scene = composer.newScene(name)
	scene:addEventListener("create", function()
		display.newRect(scene.view, W / 2, H / 2, W, H)
	end)
	scenes[name] = scene
end
composer.gotoScene("a")

local case, startTime, leavingDoneAt, enteringDoneAt, leaving, entering, frames
local order
local caseIndex = 0
local sawMiddle

local function nextCase()
	caseIndex = caseIndex + 1
	case = cases[caseIndex]
	if not case then
		return false
	end
	leaving = composer.getScene(composer.getSceneName("current"))
	entering = leaving == scenes.a and scenes.b or scenes.a
	leavingDoneAt, enteringDoneAt, frames, sawMiddle = nil, nil, 0, false
	order = {}
	startTime = system.getTimer()
	composer.gotoScene(entering == scenes.a and "a" or "b", { effect = case[1], time = time })
	-- At the start: the leaving part's start values (and, when concurrent, the entering part's).
	local flags = case[4] or {}
	checkView(leaving.view, expected(case[2], 0, 1, easing.linear), case[1] .. " start leaving")
	if flags.concurrent then
		checkView(entering.view, expected(case[3], 0, 1, easing.linear), case[1] .. " start entering")
	else
		check(not entering.view.isVisible, case[1] .. " entering waits")
	end
	local above = indexOf(entering.view) > indexOf(leaving.view)
	check(above == (flags.sceneAbove == true), case[1] .. " stacking")
	return true
end

for _, scene in pairs(scenes) do
	for _, kind in ipairs({ "hide", "show" }) do
		scene:addEventListener(kind, function(event)
			if order then
				order[#order + 1] = (scene == leaving and "leaving " or "entering ") .. kind .. " " .. event.phase
			end
		end)
	end
	scene:addEventListener("hide", function(event)
		if event.phase == "did" and case then
			leavingDoneAt = system.getTimer()
		end
	end)
	scene:addEventListener("show", function(event)
		if event.phase == "did" and case then
			enteringDoneAt = system.getTimer()
		end
	end)
end

-- After each frame's tweens: every value as the effect's table and easing give it.
Runtime:addEventListener("lateUpdate", function()
	if not case then
		return
	end
	local name, flags = case[1], case[4] or {}
	local ease = flags.ease or easing.linear
	local now = system.getTimer()
	if enteringDoneAt then
		local total = enteringDoneAt - startTime
		check(total >= time and total < time + 3 * 1000 / 30, name .. " lasts its time: " .. total)
		checkView(entering.view, rest, name .. " end entering")
		checkView(leaving.view, rest, name .. " end leaving at rest")
		check(entering.view.isVisible and not leaving.view.isVisible, name .. " end visibility")
		check(sawMiddle, name .. " was seen in its middle")
		-- The entering scene hears "will" when its part starts: after the leaving part, or with it.
		local expectedOrder = flags.concurrent
			and "leaving hide will, entering show will, leaving hide did, entering show did"
			or "leaving hide will, leaving hide did, entering show will, entering show did"
		check(table.concat(order, ", ") == expectedOrder, name .. " event order: " .. table.concat(order, ", "))
		if not nextCase() then
			print("composer effects checks passed")
		end
		return
	end
	frames = frames + 1
	if flags.concurrent then
		check(not leavingDoneAt, name .. " leaving ends with entering")
		checkView(leaving.view, expected(case[2], now - startTime, time, ease), name .. " leaving")
		checkView(entering.view, expected(case[3], now - startTime, time, ease), name .. " entering")
		sawMiddle = sawMiddle or math.abs(now - startTime - time / 2) < 1000 / 30
	elseif not leavingDoneAt then
		checkView(leaving.view, expected(case[2], now - startTime, time / 2, ease), name .. " leaving")
		check(not entering.view.isVisible, name .. " entering hidden while leaving")
	else
		check(leaving.view.isVisible == not flags.hideOnOut, name .. " hideOnOut")
		checkView(entering.view, expected(case[3], now - leavingDoneAt, time / 2, ease), name .. " entering")
		sawMiddle = sawMiddle or math.abs(now - leavingDoneAt - time / 4) < 1000 / 30
	end
end)

-- Scripts' pauses and cancels pass the scene manager's tweens by.
local paused
Runtime:addEventListener("enterFrame", function()
	if case == nil and caseIndex == 0 then
		nextCase()
	elseif case and case[1] == "slideUp" and not paused then
		paused = true
		transition.pauseAll()
		transition.cancelAll()
		transition.pause(entering.view)
	end
end)
