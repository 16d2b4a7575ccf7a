-- Scenes from scene files: every object type, groups in groups, the background, the finders,
-- bodies, touch joints and gravity through the physics library, and damaged files; the screenshot of the last
-- frame is checked by the test. The run fails at the first failed check.
local composer = require("composer")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

-- The file's image is made here: a magenta tile saved to the documents.
local tile = display.newRect(5, 5, 20, 10)
tile:setFillColor(1, 0, 1)
display.save(tile, { filename = "tile.png", baseDir = system.DocumentsDirectory, captureOffscreenArea = true })
tile:removeSelf()

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame ~= 2 then
		return
	end
	-- A scene with no module, only its file.
	composer.gotoScene("scenes.level")
	local scene = composer.getScene("scenes.level")
	check(scene and scene._sceneFile == "scenes/level.vvscene", "scene made for the file")
	local box = scene:getObjectByName("box")
	check(box and box.path.width == 40 and box.x == 40 and box.strokeWidth == 4, "rect")
	local ball = scene:getObjectByName("ball")
	check(ball and ball.path.radius == 20, "circle")
	check(#scene:getObjectsByTag("solid") == 2 and scene:getObjectByTag("solid") == box, "by tag")
	check(scene:getObjectByName("label").text == "Hi" and scene:getObjectByName("label").size == 14, "text")
	check(scene:getObjectByName("picture").width == 20, "image")
	check(scene:getObjectByName("ghost").isVisible == false, "isVisible")
	local panel = scene:getGroupByName("panel")
	check(panel and panel.numChildren == 2 and panel.x == 80, "group")
	local nested = scene:getGroupByName("nested")
	check(nested and nested.parent == panel and nested[1] == scene:getObjectByName("dot"), "nested group")
	check(math.abs(scene:getObjectByName("dot").alpha - 0.5) < 0.01 and scene:getObjectByName("inner").xScale == 2, "common keys")
	check(scene:getObjectByName("turned").rotation == 90, "rotation")
	check(scene:getObjectByName("inverted").fill.effect ~= nil, "fill effect")
	check(#scene:getObjectsByName("nobody") == 0 and scene:getObjectByName("nobody") == nil, "no such name")
	check(scene.view[1].width == display.actualContentWidth, "background first")
	check(scene._hasPhysics and ball.bodyType == "dynamic", "the ball's body")

	-- The ball's "hasJoint" drags it by a touch joint while the touch lasts.
	local physics = require("physics")
	local newJoint, joint = physics.newJoint, nil
	physics.newJoint = function(...)
		joint = newJoint(...)
		return joint
	end
	ball:dispatchEvent({ name = "touch", phase = "began", x = ball.x, y = ball.y, id = 1, target = ball })
	check(joint and joint.maxForce == 500 and joint.frequency == 5, "a touch joint from the file's keys")
	ball:dispatchEvent({ name = "touch", phase = "moved", x = ball.x + 1, y = ball.y, id = 1, target = ball })
	local targetX = joint:getTarget()
	check(math.abs(targetX - (ball.x + 1)) < 0.01, "the touch moves the joint's target")
	ball:dispatchEvent({ name = "touch", phase = "ended", x = ball.x + 1, y = ball.y, id = 1, target = ball })
	check(joint.isActive == nil, "the joint goes with the touch")
	-- A second finger on the same object gets its own joint; when both have lifted, nothing holds it.
	local made = {}
	physics.newJoint = function(...)
		made[#made + 1] = newJoint(...)
		return made[#made]
	end
	ball:dispatchEvent({ name = "touch", phase = "began", x = ball.x, y = ball.y, id = 1, target = ball })
	ball:dispatchEvent({ name = "touch", phase = "began", x = ball.x, y = ball.y, id = 2, target = ball })
	ball:dispatchEvent({ name = "touch", phase = "ended", x = ball.x, y = ball.y, id = 2, target = ball })
	check(#made == 2 and made[1].isActive ~= nil and made[2].isActive == nil, "each touch its own joint")
	ball:dispatchEvent({ name = "touch", phase = "ended", x = ball.x, y = ball.y, id = 1, target = ball })
	check(made[1].isActive == nil, "the object is let go when the last touch ends")
	-- In a moved scene view the target is where the finger is in the body's coordinates.
	scene.view.x, scene.view.y = 30, 20
	local cx, cy = ball:localToContent(0, 0)
	ball:dispatchEvent({ name = "touch", phase = "began", x = cx + 2, y = cy, id = 3, target = ball })
	local tx, ty = made[3]:getTarget()
	check(math.abs(tx - (ball.x + 2)) < 0.01 and math.abs(ty - ball.y) < 0.01,
		"the target under the finger: " .. tx .. "," .. ty .. " for " .. ball.x .. "," .. ball.y)
	ball:dispatchEvent({ name = "touch", phase = "moved", x = cx + 5, y = cy + 1, id = 3, target = ball })
	tx, ty = made[3]:getTarget()
	check(math.abs(tx - (ball.x + 5)) < 0.01 and math.abs(ty - (ball.y + 1)) < 0.01, "moved under the finger")
	ball:dispatchEvent({ name = "touch", phase = "ended", x = cx, y = cy, id = 3, target = ball })
	scene.view.x, scene.view.y = 0, 0
	physics.newJoint = newJoint

	-- Damaged files name themselves; odd records are left out with a warning.
	local ok, message = pcall(composer.gotoScene, "scenes.broken")
	check(not ok and string.find(message, "the scene file 'scenes/broken.vvscene' could not be read", 1, true),
		"broken file: " .. tostring(message))
	composer.removeScene("scenes.broken")
	composer.loadScene("scenes.odd")
	local odd = composer.getScene("scenes.odd")
	check(odd:getObjectByName("kept") and odd:getGroupByName("loop").numChildren == 1, "odd file's good parts")
	local fromScript = composer.newScene()
	fromScript.view = display.newGroup()
	local objects = fromScript:load("scenes/level.vvscene")
	check(objects and #objects == 12, "a scene loads a file itself: " .. tostring(objects and #objects))
	fromScript.view:removeSelf()
	check(fromScript:load("scenes/none.vvscene") == nil, "a missing file")
	print("composer files checks passed")
end)
