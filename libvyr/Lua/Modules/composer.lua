-- composer: the scene manager. Scenes are modules that return a scene object (or scene
-- files); their views live in one stage group. A change between scenes runs in this order:
-- hide "will" to the leaving scene, create (when the entering scene has no view), the leaving
-- part of the effect, hide "did", show "will" to the entering scene (which then becomes current
-- and enters the history), the entering part, show "did". When both parts move at once (the
-- concurrent effects, over a time) they start together, so show "will" comes as they start,
-- before the entering scene is first drawn, and hide "did" when they end. A scene whose
-- "create" fails keeps no view; the leaving scene then hears hide "did" and stays current.
-- One overlay scene can be shown above the current one; hidden scenes keep their views until
-- removed.
--
-- The effects' tweens are marked as the scene manager's, so scripts' pauses and cancels
-- pass them by. A change asked for while another runs starts when that one has ended.

local Library = require("OrvaneLibrary")
local Scene = require("composer_scene")
local transition = require("transition")
local easing = require("easing")

local composer = Library:new({ name = "composer", publisherId = "com.orvane", version = 2 })

composer.stage = display.newGroup()
composer._currentModule = nil
composer._currentScene = nil
composer._previousScene = nil
composer._currentOverlayScene = nil
composer._touchOverlay = nil
composer._modalRect = nil
composer.loadedSceneModules = {}
composer.loadedScenes = {}
composer.variables = {}
composer.recycleOnLowMemory = true
composer.recycleOnSceneChange = false
composer.isDebug = false
composer.debugPrefix = "COMPOSER: "

local function debugPrint(text)
	if composer.isDebug then
		print(composer.debugPrefix .. text)
	end
end

local function dotSyntaxWarning(name)
	return "WARNING: You should use dot-syntax when calling composer functions. For example, composer." .. name
		.. "() instead of composer:" .. name .. "()."
end

-- Effects ---------------------------------------------------------------------------------

local keys = { "x", "y", "xScale", "yScale", "rotation", "alpha" }
local rest = { x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0, alpha = 1 }

-- One part of an effect from {key = {start, end}}: the start and end value of every key.
local function part(values)
	local result = {}
	for key, range in pairs(values) do
		result[key .. "Start"] = range[1]
		result[key .. "End"] = range[2]
	end
	return result
end

local function with(values, extra)
	local result = {}
	for key, range in pairs(values) do
		result[key] = range
	end
	for key, range in pairs(extra) do
		result[key] = range
	end
	return result
end

local function buildEffects(W, H)
	local fadeOut, fadeIn = { alpha = { 1, 0 } }, { alpha = { 0, 1 } }
	local spinOut, spinIn = { rotation = { 0, -360 } }, { rotation = { -360, 0 } }
	local zoomOut = { x = { 0, W / 2 }, y = { 0, H / 2 }, xScale = { 1, 0.001 }, yScale = { 1, 0.001 } }
	local zoomOutEnter = { xScale = { 0.001, 1 }, yScale = { 0.001, 1 }, x = { W / 2, 0 }, y = { H / 2, 0 } }
	local zoomIn = { x = { 0, -W / 2 }, y = { 0, -H / 2 }, xScale = { 1, 2 }, yScale = { 1, 2 } }
	local zoomInEnter = { xScale = { 2, 1 }, yScale = { 2, 1 }, x = { -W / 2, 0 }, y = { -H / 2, 0 } }
	local zoomInRotate = with(spinOut, { x = { 0, W / 2 }, y = { 0, H / 2 }, xScale = { 1, 2 }, yScale = { 1, 2 } })
	local zoomInRotateEnter = with(spinIn,
		{ xScale = { 2, 1 }, yScale = { 2, 1 }, x = { W / 2, 0 }, y = { H / 2, 0 } })
	local flipOut, flipIn = { x = { 0, W / 2 }, xScale = { 1, 0.001 } }, { xScale = { 0.001, 1 }, x = { W / 2, 0 } }
	local stays = { x = { 0, 0 }, y = { 0, 0 } }

	local function effect(from, to, flags)
		local entry = { from = part(from), to = part(to) }
		for key, value in pairs(flags or {}) do
			entry[key] = value
		end
		return entry
	end
	local hide = { hideOnOut = true }
	local slide = { concurrent = true, sceneAbove = true, transition = easing.outQuad }

	return {
		fade = effect(fadeOut, fadeIn),
		crossFade = effect(fadeOut, fadeIn, { concurrent = true }),
		zoomOutIn = effect(zoomOut, zoomOutEnter, hide),
		zoomOutInFade = effect(with(zoomOut, fadeOut), with(zoomOutEnter, fadeIn), hide),
		zoomInOut = effect(zoomIn, zoomInEnter, hide),
		zoomInOutFade = effect(with(zoomIn, fadeOut), with(zoomInEnter, fadeIn), hide),
		flip = effect(flipOut, flipIn),
		flipFadeOutIn = effect(with(flipOut, fadeOut), with(flipIn, fadeIn)),
		zoomOutInRotate = effect(with(zoomOut, spinOut), with(zoomOutEnter, spinIn), hide),
		zoomOutInFadeRotate = effect(with(with(zoomOut, fadeOut), spinOut), with(with(zoomOutEnter, fadeIn), spinIn),
			hide),
		zoomInOutRotate = effect(zoomInRotate, zoomInRotateEnter, hide),
		zoomInOutFadeRotate = effect(with(zoomInRotate, fadeOut), with(zoomInRotateEnter, fadeIn), hide),
		fromRight = effect(stays, { x = { W, 0 } }, slide),
		fromLeft = effect(stays, { x = { -W, 0 } }, slide),
		fromTop = effect(stays, { y = { -H, 0 } }, slide),
		fromBottom = effect(stays, { y = { H, 0 } }, slide),
		slideLeft = effect({ x = { 0, -W } }, { x = { W, 0 } }, slide),
		slideRight = effect({ x = { 0, W } }, { x = { -W, 0 } }, slide),
		slideDown = effect({ y = { 0, H } }, { y = { -H, 0 } }, slide),
		slideUp = effect({ y = { 0, -H } }, { y = { H, 0 } }, slide),
	}
end

composer.effectList = buildEffects(display.contentWidth, display.contentHeight)

-- The effect for a change: a named one, or the instant cross-fade.
local function effectFor(name, time, defaultTime)
	if name == nil then
		return composer.effectList.crossFade, 0
	end
	local effect = composer.effectList[name]
	if not effect then
		print("WARNING: composer: there is no effect '" .. tostring(name) .. "'; the change is made at once")
		return composer.effectList.crossFade, 0
	end
	return effect, tonumber(time) or defaultTime
end

local function setValues(view, values, suffix)
	for _, key in ipairs(keys) do
		local value = values[key .. suffix]
		if value == nil then
			value = rest[key]
		end
		view[key] = value
	end
end

local function atRest(view)
	setValues(view, rest, "")
end

-- Animates view from the part's start to its end over time, then calls done; returns the
-- tween. A part of no time ends at once.
local function animate(view, values, time, ease, done)
	setValues(view, values, "Start")
	view.isVisible = true
	if time <= 0 then
		setValues(view, values, "End")
		done()
		return nil
	end
	local target = { time = time, transition = ease or easing.linear, generatedBy = "composer", onComplete = done }
	for _, key in ipairs(keys) do
		local value = values[key .. "End"]
		target[key] = value == nil and rest[key] or value
	end
	return transition.to(view, target)
end

-- Scripts' transition.cancel passes the scene manager's tweens by, so it marks its own.
local function stopTween(tween)
	if tween then
		tween._cancelled = true
	end
end

-- Touches wait while scenes move --------------------------------------------------------------

local function swallow()
	return true
end

local function blocker()
	local rect = display.newRect(composer.stage, display.contentCenterX, display.contentCenterY,
		display.actualContentWidth * 1.25, display.actualContentHeight * 1.25)
	rect.isVisible = false
	rect.isHitTestable = true
	rect:addEventListener("touch", swallow)
	rect:addEventListener("tap", swallow)
	return rect
end

-- A change and an overlay's entrance or exit can move at once: the last to end lets go.
local blocking = 0

local function blockTouches()
	blocking = blocking + 1
	if not composer._touchOverlay then
		composer._touchOverlay = blocker()
	end
	composer._touchOverlay:toFront()
end

local function releaseTouches(all)
	blocking = all and 0 or math.max(blocking - 1, 0)
	if blocking == 0 and composer._touchOverlay then
		composer._touchOverlay:removeSelf()
		composer._touchOverlay = nil
	end
end

-- Loading scenes ------------------------------------------------------------------------------

local function sceneFileName(name)
	return (string.gsub(name, "%.", "/")) .. ".vvscene"
end

local function fileExists(fileName)
	local path = type(fileName) == "string" and system.pathForFile(fileName, system.ResourceDirectory)
	local file = path and io.open(path, "r")
	if file then
		file:close()
		return true
	end
	return false
end

local function cannotTransition(name, detail)
	local text = "Cannot transition to scene: " .. tostring(name) .. ". There is either an error in the scene "
		.. "module, or you are attempting to go to a scene that does not exist. If you called "
		.. "composer.removeScene() on a scene that is NOT represented by a module, the scene must be re-created "
		.. "before transitioning back to it."
	if detail then
		text = text .. "\n" .. detail
	end
	error(text, 0)
end

local function isScene(value)
	return type(value) == "table" and getmetatable(value) == Scene
end

local function checkName(name, caller)
	if type(name) ~= "string" or name == "" then
		error("composer." .. caller .. "() needs a scene name, not " .. type(name), 3)
	end
end

-- The scene object of name: loaded before, returned by its module, or made for its scene file.
local function sceneObject(name)
	local scene = composer.loadedScenes[name]
	if scene then
		return scene
	end
	local ok, result = pcall(require, name)
	if not ok then
		-- A module that failed stays marked as loading; cleared, the next attempt reports its error again.
		package.loaded[name] = nil
		local missing = string.find(tostring(result), "module '" .. name .. "' not found", 1, true)
		if not missing then
			cannotTransition(name, tostring(result))
		end
		if not fileExists(sceneFileName(name)) then
			cannotTransition(name)
		end
		result = composer.newScene(name)
	end
	if not isScene(result) then
		package.loaded[name] = nil
		error("Attempting to load scene from invalid scene module (" .. name .. ".lua). Did you forget to return "
			.. "the scene object at the end of the scene module? (e.g. 'return scene')", 0)
	end
	composer.loadedScenes[name] = result
	if not result:getComposerSceneName() then
		result:setComposerSceneName(name)
	end
	if not rawget(result, "_sceneFile") then
		result._sceneFile = sceneFileName(name)
	end
	return result
end

-- The view of a scene that has none, filled from its scene file when it has one, and "create".
-- A scene whose creation fails keeps no view, so that the next try creates it again.
local function createView(scene, params)
	local view = display.newGroup()
	composer.stage:insert(view)
	view.isVisible = false
	scene.view = view
	local ok, message = pcall(function()
		if fileExists(rawget(scene, "_sceneFile")) then
			local objects, problem = scene:load()
			if not objects then
				error("composer: the scene file '" .. tostring(scene._sceneFile) .. "' could not be read: "
					.. tostring(problem), 0)
			end
		end
		scene:dispatchEvent({ name = "create", params = params })
	end)
	if not ok then
		if scene.view == view then
			scene.view = nil
		end
		view:removeSelf()
		error(message, 0)
	end
end

local function remember(name)
	local history = composer.loadedSceneModules
	local at = table.indexOf(history, name)
	if at then
		table.remove(history, at)
	end
	history[#history + 1] = name
end

local function forget(name)
	local at = table.indexOf(composer.loadedSceneModules, name)
	if at then
		table.remove(composer.loadedSceneModules, at)
	end
end

-- Public functions ----------------------------------------------------------------------------

function composer.newScene(name)
	local scene = Scene:new()
	if name ~= nil then
		scene:setComposerSceneName(name)
		scene._sceneFile = sceneFileName(tostring(name))
		if not composer.loadedScenes[name] then
			composer.loadedScenes[name] = scene
		end
	end
	return scene
end

function composer.getScene(name)
	return composer.loadedScenes[name]
end

function composer.getSceneName(which)
	if which == "current" then
		return composer._currentScene
	elseif which == "previous" then
		return composer._previousScene
	elseif which == "overlay" then
		return composer._currentOverlayScene
	end
	return nil
end

function composer.setVariable(key, value)
	composer.variables[key] = value
end

function composer.getVariable(key)
	return composer.variables[key]
end

function composer.loadScene(sceneName, doNotLoadView, params)
	if sceneName == composer then
		error("You must use a dot (instead of a colon) when calling composer.loadScene()", 2)
	end
	checkName(sceneName, "loadScene")
	local scene = sceneObject(sceneName)
	if not doNotLoadView and not scene.view then
		createView(scene, params)
	end
	return scene
end

-- The overlay -----------------------------------------------------------------------------

local overlay = {}

local function removeModalRect()
	if composer._modalRect then
		composer._modalRect:removeSelf()
		composer._modalRect = nil
	end
end

-- Ends an overlay's entrance or exit that is still moving.
local function settleOverlay()
	if overlay.finish then
		local finish = overlay.finish
		overlay.finish = nil
		stopTween(overlay.tween)
		finish()
	end
end

function composer.showOverlay(sceneName, options)
	checkName(sceneName, "showOverlay")
	options = type(options) == "table" and options or {}
	settleOverlay()
	if composer._currentOverlayScene then
		composer.hideOverlay()
	end
	local scene = sceneObject(sceneName)
	local parent = composer.loadedScenes[composer._currentScene]
	if not scene.view then
		createView(scene, options.params)
	end
	if options.isModal then
		composer._modalRect = blocker()
	end
	scene.view:toFront()
	composer._currentOverlayScene = sceneName
	local event = { name = "show", phase = "will", sceneName = sceneName, parent = parent, params = options.params }
	scene:dispatchEvent(event)
	local effect, time = effectFor(options.effect, options.time, 500)
	blockTouches()
	overlay.finish = function()
		overlay.finish = nil
		setValues(scene.view, effect.to, "End")
		releaseTouches()
		scene:dispatchEvent({ name = "show", phase = "did", sceneName = sceneName, parent = parent,
			params = options.params })
	end
	overlay.tween = animate(scene.view, effect.to, time, effect.transition, function()
		if overlay.finish then
			overlay.finish()
		end
	end)
end

function composer.hideOverlay(...)
	local arguments = { ... }
	if arguments[1] == composer then
		print(dotSyntaxWarning("hideOverlay"))
		table.remove(arguments, 1)
	end
	local recycle, effectName, time = arguments[1], arguments[2], arguments[3]
	if type(recycle) == "string" then
		recycle, effectName, time = false, arguments[1], arguments[2]
	end
	settleOverlay()
	local name = composer._currentOverlayScene
	local scene = name and composer.loadedScenes[name]
	if not scene then
		composer._currentOverlayScene = nil
		removeModalRect()
		return
	end
	local parent = composer.loadedScenes[composer._currentScene]
	scene:dispatchEvent({ name = "hide", phase = "will", sceneName = name, parent = parent })
	local effect
	effect, time = effectFor(effectName, time, 500)
	blockTouches()
	overlay.finish = function()
		overlay.finish = nil
		releaseTouches()
		removeModalRect()
		composer._currentOverlayScene = nil
		scene:dispatchEvent({ name = "hide", phase = "did", sceneName = name, parent = parent })
		composer.removeScene(name, recycle and true or false)
	end
	if scene.view then
		overlay.tween = animate(scene.view, effect.from, time, effect.transition, function()
			if overlay.finish then
				overlay.finish()
			end
		end)
	else
		overlay.finish()
	end
end

-- Scene changes -----------------------------------------------------------------------------

local changing = false
local waiting = {}

local change

-- A listener's error during a change ends the change, so that touches and later changes
-- are not held back for ever; the error goes on to the caller.
local function guarded(operation)
	return function(...)
		local ok, message = pcall(operation, ...)
		if not ok then
			changing = false
			waiting = {}
			releaseTouches(true)
			error(message, 0)
		end
	end
end

local function finishChange()
	changing = false
	releaseTouches()
	if composer.recycleOnSceneChange then
		composer.removeHidden(true)
	end
	if #waiting > 0 then
		local nextChange = table.remove(waiting, 1)
		guarded(change)(nextChange.name, nextChange.options)
	end
end

change = function(sceneName, options)
	local effect, time = effectFor(options.effect, options.time, 500)
	local params = options.params
	local leavingName = composer._currentScene
	local leaving = leavingName and composer.loadedScenes[leavingName]
	if options.recreate and sceneName ~= leavingName then
		local target = composer.loadedScenes[sceneName]
		if target and target.view then
			composer.removeScene(sceneName, true)
		end
	end
	local entering = sceneObject(sceneName)
	changing = true

	local leavingView = leaving and leaving.view
	if leaving then
		leaving:dispatchEvent({ name = "hide", phase = "will" })
	end
	blockTouches()
	if leaving == entering then
		-- The current scene again: it hides and shows in place, made anew when asked.
		leaving:dispatchEvent({ name = "hide", phase = "did" })
		leavingView = nil
		leaving = nil
		if options.recreate then
			composer.removeScene(sceneName, true)
		end
	end
	if not entering.view then
		local ok, message = pcall(createView, entering, params)
		if not ok then
			-- The change did not happen: the leaving scene stays current, its "will" paired.
			if leaving then
				leaving:dispatchEvent({ name = "hide", phase = "did" })
			end
			error(message, 0)
		end
	end
	local enteringView = entering.view
	if effect.sceneAbove then
		enteringView:toFront()
	else
		enteringView:toBack()
	end
	if composer._currentOverlayScene then
		local shown = composer.loadedScenes[composer._currentOverlayScene]
		if shown and shown.view then
			shown.view:toFront()
		end
	end
	composer._touchOverlay:toFront()

	local function hidden()
		if leaving then
			composer._previousScene = leavingName
			leaving:dispatchEvent({ name = "hide", phase = "did" })
		elseif leavingName and leavingName ~= sceneName then
			composer._previousScene = leavingName
		end
	end
	local function showWill()
		composer._currentScene = sceneName
		composer._currentModule = sceneName
		remember(sceneName)
		entering:dispatchEvent({ name = "show", phase = "will", params = params })
	end
	local partTime = effect.concurrent and time or time / 2
	local function enter()
		animate(enteringView, effect.to, partTime, effect.transition, guarded(function()
			atRest(enteringView)
			-- Hidden, the leaving view waits at rest for its scene's next showing.
			if leavingView and leaving and leavingView == leaving.view then
				leavingView.isVisible = false
				atRest(leavingView)
			end
			entering:dispatchEvent({ name = "show", phase = "did", params = params })
			finishChange()
		end))
	end
	local function leave(done)
		animate(leavingView, effect.from, partTime, effect.transition, guarded(function()
			if effect.hideOnOut then
				leavingView.isVisible = false
			end
			hidden()
			if done then
				done()
			end
		end))
	end
	if not leavingView then
		hidden()
		showWill()
		enter()
	elseif effect.concurrent and partTime > 0 then
		-- Both parts start together, so the entering scene hears "will" before it is first drawn.
		enteringView.isVisible = true
		setValues(enteringView, effect.to, "Start")
		showWill()
		leave(nil)
		enter()
	else
		enteringView.isVisible = false
		leave(function()
			showWill()
			enter()
		end)
	end
end

function composer.gotoScene(...)
	local arguments = { ... }
	if arguments[1] == composer then
		if composer.isDebug then
			print(dotSyntaxWarning("gotoScene"))
		end
		table.remove(arguments, 1)
	end
	local sceneName = table.remove(arguments, 1)
	checkName(sceneName, "gotoScene")
	if type(arguments[1]) == "boolean" then
		table.remove(arguments, 1)
	end
	local options = arguments[1]
	if type(options) ~= "table" then
		options = { effect = arguments[1], time = arguments[2] }
	end
	if changing then
		waiting[#waiting + 1] = { name = sceneName, options = options }
		return
	end
	settleOverlay()
	if composer._currentOverlayScene then
		composer.hideOverlay()
	end
	guarded(change)(sceneName, options)
end

-- Removal ---------------------------------------------------------------------------------

function composer.removeScene(sceneName, shouldRecycle)
	local scene = composer.loadedScenes[sceneName]
	if not scene then
		debugPrint(tostring(sceneName) .. "'s was not removed because it does not exist. Use composer.loadScene() "
			.. "or composer.gotoScene().")
		return
	end
	if sceneName == composer._currentOverlayScene then
		settleOverlay()
		if composer._currentOverlayScene == sceneName then
			composer.hideOverlay(shouldRecycle)
			return
		end
	end
	if scene.view then
		scene:dispatchEvent({ name = "destroy" })
		if scene.view then
			scene.view:removeSelf()
			scene.view = nil
		end
		scene:_forgetObjects()
		if sceneName == composer._currentScene then
			composer._currentScene = nil
		end
	elseif shouldRecycle then
		debugPrint(tostring(sceneName) .. "'s view was not purged because it's view (display group) does not exist. "
			.. "This means it has already been purged or the view was never created.")
	end
	forget(sceneName)
	if not shouldRecycle then
		composer.loadedScenes[sceneName] = nil
		package.loaded[sceneName] = nil
	end
end

function composer.removeHidden(shouldRecycle)
	local names = {}
	for name, scene in pairs(composer.loadedScenes) do
		if name ~= composer._currentScene and name ~= composer._currentOverlayScene
			and (scene.view or not shouldRecycle) then
			names[#names + 1] = name
		end
	end
	table.sort(names)
	for _, name in ipairs(names) do
		composer.removeScene(name, shouldRecycle)
	end
	if #names > 0 then
		debugPrint("A total of [" .. #names .. "] scene(s) have been removed.")
	else
		debugPrint("No scenes were removed.")
	end
end

-- Deprecated forms --------------------------------------------------------------------------

local function deprecated(old, new)
	print("WARNING: composer." .. old .. "() is deprecated. This now calls through to composer." .. new
		.. " instead.")
end

function composer.purgeScene(sceneName)
	deprecated("purgeScene", "removeScene( true )")
	composer.removeScene(sceneName, true)
end

function composer.removeAll()
	deprecated("removeAll", "removeHidden( false )")
	composer.removeHidden(false)
end

function composer.purgeAll()
	deprecated("purgeAll", "removeHidden( true )")
	composer.removeHidden(true)
end

function composer.getPrevious()
	deprecated("getPrevious", "getSceneName( \"previous\" )")
	return composer.getSceneName("previous")
end

function composer.getCurrentSceneName()
	deprecated("getCurrentSceneName", "getSceneName( \"current\" )")
	return composer.getSceneName("current")
end

function composer.printMemUsage()
	print("WARNING: composer.printMemUsage() has been removed.")
end

-- Low memory: the scene shown longest ago loses its view ----------------------------------------

Runtime:addEventListener("memoryWarning", function()
	local history = composer.loadedSceneModules
	if composer.recycleOnLowMemory then
		local oldest = history[1]
		if #history > 2 and oldest ~= composer._currentScene then
			debugPrint("Auto-purging scene: " .. oldest .. " due to low memory. If you want to disable auto-purging "
				.. "on low memory, set composer.recycleOnLowMemory to false.")
			composer.removeScene(oldest, true)
		end
	elseif composer.isDebug and not composer.recycleOnSceneChange then
		debugPrint("Low memory warning received (auto-purging is disabled). You should manually purge un-needed "
			.. "scenes at this time.")
	end
end)

return composer
