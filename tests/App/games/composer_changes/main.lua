-- The scene manager's changes, overlays, removal and its messages, on the counted run's frame
-- clock; the run fails at the first failed check.
local composer = require("composer")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local log = {}
local function listen(scene, name)
	for _, kind in ipairs({ "create", "show", "hide", "destroy" }) do
		scene:addEventListener(kind, function(event)
			local entry = name .. " " .. kind .. (event.phase and (" " .. event.phase) or "")
			if event.params and event.params.tag then
				entry = entry .. " " .. event.params.tag
			end
			log[#log + 1] = entry
			if kind == "create" then
				display.newRect(scene.view, 160, 240, 320, 480)
			end
			if event.sceneName then
				scene.lastSceneName, scene.lastParent = event.sceneName, event.parent
			end
		end)
	end
	return scene
end

local function expectLog(expected, what)
	local got = table.concat(log, ", ")
	check(got == table.concat(expected, ", "), what .. ": " .. got)
	log = {}
end

local one = listen(composer.newScene("one"), "one")
local two = listen(composer.newScene("two"), "two")
local three = listen(composer.newScene("three"), "three")
local pause = listen(composer.newScene("pause"), "pause")

-- Steps run one a frame; a step that answers false runs again on the next frame.
local steps = {}
local function step(f)
	steps[#steps + 1] = f
end
local function changed()
	return composer._touchOverlay == nil
end

step(function()
	check(composer.name == "composer" and composer.version == 2, "library record")
	check(composer.stage and composer.stage.numChildren == 0, "empty stage")
	check(composer.recycleOnLowMemory == true and composer.recycleOnSceneChange == false
		and composer.isDebug == false and composer.debugPrefix == "COMPOSER: ", "switches")
	-- Without an effect the change is an instant cross-fade.
	composer.gotoScene("one")
	expectLog({ "one create", "one show will", "one show did" }, "first scene")
	check(composer.getSceneName("current") == "one" and composer.getSceneName("previous") == nil, "names")
	check(one.view.isVisible and one.view.alpha == 1, "first view shown")
	check(one:getComposerSceneName() == "one", "scene name")
end)

step(function()
	composer.gotoScene("two", { effect = "fade", time = 200, params = { tag = "p" } })
	expectLog({ "one hide will", "two create p" }, "change starts")
	check(composer.getSceneName("current") == "one", "the leaving scene is current while it leaves")
	check(composer._touchOverlay ~= nil, "touches blocked during the change")
	check(composer._touchOverlay:dispatchEvent({ name = "touch", phase = "began" }) == true, "the overlay swallows")
	-- Asked for during the change, the next one waits for it.
	composer.gotoScene("three", { effect = "crossFade", time = 100 })
end)

step(function()
	if not changed() then
		return false
	end
	expectLog({ "one hide did", "two show will p", "two show did p", "two hide will", "three create",
		"three show will", "two hide did", "three show did" }, "change, then the waiting one")
	check(composer.getSceneName("current") == "three" and composer.getSceneName("previous") == "two", "after")
	check(not one.view.isVisible and not two.view.isVisible and three.view.isVisible, "only three shown")
	check(table.concat(composer.loadedSceneModules, " ") == "one two three", "history")
end)

step(function()
	-- The older form with a skipped boolean; scenes with views are not created again.
	composer.gotoScene("one", true, "slideLeft", 100)
end)

step(function()
	if not changed() then
		return false
	end
	expectLog({ "three hide will", "one show will", "three hide did", "one show did" }, "older form")
	check(table.concat(composer.loadedSceneModules, " ") == "two three one", "history order")
	check(one.view.x == 0 and three.view.x == 0, "views at rest")
	-- recreate: the scene gone to loses its view first and is created again.
	composer.gotoScene("two", { recreate = true })
	expectLog({ "two destroy", "one hide will", "two create", "one hide did", "two show will", "two show did" },
		"recreate")
	-- Going to the current scene again hides and shows it in place; with recreate it is made anew.
	composer.gotoScene("two", { recreate = true })
	expectLog({ "two hide will", "two hide did", "two destroy", "two create", "two show will", "two show did" },
		"recreate the current scene")
end)

-- Overlays: modal, with their event fields; hidden with an effect given first.
step(function()
	composer.showOverlay("pause", { isModal = true, effect = "fade", time = 100, params = { tag = "o" } })
	expectLog({ "pause create o", "pause show will o" }, "overlay starts")
	check(pause.lastSceneName == "pause" and pause.lastParent == two, "overlay event fields")
	local modal = composer._modalRect
	check(modal and math.abs(modal.width - display.actualContentWidth * 1.25) < 0.01
		and math.abs(modal.height - display.actualContentHeight * 1.25) < 0.01, "modal size")
	check(modal.x == display.contentCenterX and modal.y == display.contentCenterY, "modal centre")
	check(modal:dispatchEvent({ name = "touch", phase = "began" }) == true
		and modal:dispatchEvent({ name = "tap" }) == true, "the modal rectangle swallows touches and taps")
	check(composer.getSceneName("overlay") == "pause", "overlay name")
end)

step(function()
	if not changed() then
		return false
	end
	expectLog({ "pause show did o" }, "overlay shown")
	local stage = composer.stage
	check(stage[stage.numChildren] == pause.view, "overlay above the scenes")
	pause.lastSceneName, pause.lastParent = nil, nil
	composer.hideOverlay("fade", 100)
	expectLog({ "pause hide will" }, "overlay hides")
	check(pause.lastSceneName == "pause" and pause.lastParent == two, "hide fields")
end)

step(function()
	if not changed() then
		return false
	end
	expectLog({ "pause hide did", "pause destroy" }, "overlay hidden and removed")
	check(composer.getSceneName("overlay") == nil and composer._modalRect == nil, "no overlay")
	check(composer.getScene("pause") == nil, "without recycling the overlay is forgotten")
	-- Recycled, an overlay keeps its scene object; a change hides it first.
	composer.newScene("pause2")
	listen(composer.getScene("pause2"), "pause2")
	composer.showOverlay("pause2")
	expectLog({ "pause2 create", "pause2 show will", "pause2 show did" }, "instant overlay")
	composer.hideOverlay(true)
	expectLog({ "pause2 hide will", "pause2 hide did", "pause2 destroy" }, "recycled overlay")
	check(composer.getScene("pause2") and composer.getScene("pause2").view == nil, "kept without a view")
	composer.showOverlay("pause2")
	composer.gotoScene("one")
	expectLog({ "pause2 create", "pause2 show will", "pause2 show did", "pause2 hide will", "pause2 hide did",
		"pause2 destroy", "two hide will", "two hide did", "one show will", "one show did" }, "change hides overlay")
end)

-- An overlay shown while a change moves: each ends on its own, touches come back after both.
step(function()
	listen(composer.newScene("pause3"), "pause3")
	composer.gotoScene("two", { effect = "fade", time = 200 })
	composer.showOverlay("pause3", { effect = "fade", time = 50 })
end)

step(function()
	if not changed() then
		return false
	end
	expectLog({ "one hide will", "pause3 create", "pause3 show will", "pause3 show did",
		"one hide did", "two show will", "two show did" }, "overlay during a change")
	check(composer.getSceneName("overlay") == "pause3" and composer.getSceneName("current") == "two", "both done")
	composer.hideOverlay()
	composer.gotoScene("one")
	expectLog({ "pause3 hide will", "pause3 hide did", "pause3 destroy", "two hide will", "two hide did",
		"one show will", "one show did" }, "back to one")
end)

-- loadScene, removal and its messages, recycleOnSceneChange.
step(function()
	local ok, message = pcall(composer.loadScene, composer, "three")
	check(not ok and string.find(message, "You must use a dot (instead of a colon) when calling composer.loadScene()",
		1, true), "loadScene colon: " .. tostring(message))
	composer.removeScene("three")
	expectLog({ "three destroy" }, "removed")
	check(composer.getScene("three") == nil, "forgotten")
	composer.loadScene("counted", false, { tag = "l" })
	check(counted_runs == 1 and composer.getScene("counted").view and not composer.getScene("counted").view.isVisible,
		"loaded, created, not shown")
	composer.loadScene("counted")
	check(counted_runs == 1, "loaded once")
	composer.removeScene("counted", true)
	check(composer.getScene("counted").view == nil, "recycled scene keeps its object")
	composer.removeScene("counted")
	composer.loadScene("counted", true)
	check(counted_runs == 2 and composer.getScene("counted").view == nil, "module required anew, no view")
	composer.isDebug = true
	composer.removeScene("nowhere")
	composer.removeScene("counted", true)
	composer.gotoScene("counted")
	composer.gotoScene("one")
	composer:gotoScene("two")
	composer:hideOverlay()
	composer.removeHidden(true)
	check(composer.getScene("one").view == nil and composer.getScene("counted").view == nil
		and composer.getScene("two").view, "removeHidden keeps the current scene")
	composer.removeHidden(true)
	composer.recycleOnSceneChange = true
	composer.gotoScene("one")
	check(two.view == nil and one.view ~= nil, "recycled on scene change")
	composer.recycleOnSceneChange = false
	composer.purgeScene("two")
	composer.removeAll()
	check(composer.getScene("two") == nil, "removeAll forgets hidden scenes")
	check(composer.getPrevious() == "two" and composer.getCurrentSceneName() == "one", "deprecated names")
	composer.purgeAll()
	composer.printMemUsage()
	composer.isDebug = false
	log = {}
end)

-- Scenes that cannot be gone to.
step(function()
	local ok, message = pcall(composer.gotoScene, "nowhere")
	check(not ok and message == "Cannot transition to scene: nowhere. There is either an error in the scene module, "
		.. "or you are attempting to go to a scene that does not exist. If you called composer.removeScene() on a "
		.. "scene that is NOT represented by a module, the scene must be re-created before transitioning back to it.",
		"missing scene: " .. tostring(message))
	ok, message = pcall(composer.gotoScene, "not_a_scene")
	check(not ok and message == "Attempting to load scene from invalid scene module (not_a_scene.lua). Did you "
		.. "forget to return the scene object at the end of the scene module? (e.g. 'return scene')",
		"invalid module: " .. tostring(message))
	ok, message = pcall(composer.gotoScene, "broken")
	check(not ok and string.find(message, "Cannot transition to scene: broken.", 1, true)
		and string.find(message, "broken.lua:5: attempt to index local 'settings'", 1, true),
		"module error names its line: " .. tostring(message))
	local again
	ok, again = pcall(composer.gotoScene, "broken")
	check(not ok and again == message, "a second attempt reports the same error: " .. tostring(again))
	ok, message = pcall(composer.gotoScene, 12)
	check(not ok and string.find(message, "composer.gotoScene() needs a scene name, not number", 1, true),
		"bad name: " .. tostring(message))
	check(composer.getSceneName("current") == "one" and composer._touchOverlay == nil, "nothing changed")
	-- A listener's error ends its change: touches come back and later changes run. The scene
	-- keeps no view, so the next try creates it; the leaving scene's events stay paired.
	local failing = listen(composer.newScene("failing"), "failing")
	local fails = true
	failing:addEventListener("create", function()
		if fails then
			error("create fails on purpose")
		end
	end)
	log = {}
	ok, message = pcall(composer.gotoScene, "failing", { effect = "fade", time = 100 })
	check(not ok and string.find(message, "create fails on purpose", 1, true), "listener error: " .. tostring(message))
	expectLog({ "one hide will", "failing create", "one hide did" }, "failed create")
	check(composer._touchOverlay == nil, "touches released after the error")
	check(failing.view == nil and composer.getSceneName("current") == "one" and one.view.isVisible,
		"the failed scene keeps no view; the leaving one stays current")
	check(table.indexOf(composer.loadedSceneModules, "failing") == nil, "the failed scene is not in the history")
	fails = false
	composer.gotoScene("failing")
	expectLog({ "one hide will", "failing create", "one hide did", "failing show will", "failing show did" },
		"the next try creates it")
	check(composer.getSceneName("current") == "failing" and failing.view.numChildren == 1, "created once")
	composer.gotoScene("one")
	composer.removeScene("failing")
	check(composer.getSceneName("current") == "one", "changes go on")
	composer.setVariable("score", 12)
	check(composer.getVariable("score") == 12 and composer.variables.score == 12, "variables")
	print("composer changes checks passed")
end)

local current = 1
Runtime:addEventListener("enterFrame", function()
	local f = steps[current]
	if f and f() ~= false then
		current = current + 1
	end
end)
