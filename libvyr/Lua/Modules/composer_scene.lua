-- composer_scene: the class of composer's scene objects (a listener registry with a view
-- and a name) and the reader of scene files, JSON documents of display objects, bodies and
-- touch joints that fill a scene's view.
--
-- A scene file's "objects" maps identifiers to records; the record "id1" is the scene
-- itself (its top-level children, gravity and background colour).

local json = require("json")

local Dispatcher = getmetatable(system.newEventDispatcher())
local Scene = Dispatcher:newClass()

local kSceneRecord = "id1"

local function warn(text)
	print("WARNING: composer_scene: " .. text)
end

function Scene:getComposerSceneName()
	return rawget(self, "_composerSceneName")
end

function Scene:setComposerSceneName(name)
	rawset(self, "_composerSceneName", name)
end

-- physics is optional: a scene file asks for it only through its bodies and gravity.
local function physicsLibrary()
	local loaded = package.loaded.physics
	if loaded then
		return loaded
	end
	local ok, library = pcall(require, "physics")
	if ok and type(library) == "table" then
		return library
	end
	return nil
end

local function needPhysics(self, what)
	local physics = physicsLibrary()
	if not physics and not self._warnedPhysics then
		self._warnedPhysics = true
		warn("the physics library is not available; " .. what .. " of the scene file are left out")
	end
	return physics
end

-- Colours are arrays {r, g, b, a} or records with those keys, components from 0 to 1.
local function colour(value)
	if type(value) ~= "table" then
		return nil
	end
	if value[1] ~= nil then
		return value[1], value[2], value[3], value[4] or 1
	end
	if value.r ~= nil or value.g ~= nil or value.b ~= nil then
		return value.r or 0, value.g or 0, value.b or 0, value.a or 1
	end
	return nil
end

local function number(value, default)
	return type(value) == "number" and value or default
end

local function baseDirectory(name)
	local directory = type(name) == "string" and system[name]
	return type(directory) == "userdata" and directory or system.ResourceDirectory
end

local fonts = { ["native.systemFont"] = "systemFont", ["native.systemFontBold"] = "systemFontBold" }

local function font(name)
	local native = fonts[name]
	if native then
		return _G.native[native]
	end
	return type(name) == "string" and name or _G.native.systemFont
end

local builders = {}

function builders.image(parent, record)
	local width, height = number(record.width), number(record.height)
	if type(record.imageFile) ~= "string" then
		return nil, "an image without an imageFile"
	end
	if width and height then
		return display.newImageRect(parent, record.imageFile, baseDirectory(record.baseDir), width, height)
	end
	return display.newImage(parent, record.imageFile, baseDirectory(record.baseDir))
end

function builders.rect(parent, record)
	return display.newRect(parent, number(record.x, 0), number(record.y, 0), number(record.rectWidth, 0),
		number(record.rectHeight, 0))
end

function builders.circle(parent, record)
	return display.newCircle(parent, number(record.x, 0), number(record.y, 0), number(record.circleRadius, 0))
end

function builders.line(parent, record)
	local line = display.newLine(parent, number(record.x1, 0), number(record.y1, 0), number(record.x2, 0),
		number(record.y2, 0))
	local r, g, b, a = colour(record.lineColor)
	if r then
		line:setStrokeColor(r, g, b, a)
	end
	if type(record.lineWidth) == "number" then
		line.strokeWidth = record.lineWidth
	end
	return line
end

function builders.text(parent, record)
	local text = display.newText({
		parent = parent,
		text = tostring(record.text or ""),
		x = number(record.x, 0),
		y = number(record.y, 0),
		font = font(record.font),
		fontSize = number(record.size),
	})
	local r, g, b, a = colour(record.textColor)
	if r then
		text:setFillColor(r, g, b, a)
	end
	return text
end

function builders.group(parent)
	local group = display.newGroup()
	parent:insert(group)
	return group
end

local commonNumbers = { "x", "y", "rotation", "xScale", "yScale", "alpha", "strokeWidth" }

local function applyCommon(object, record)
	for _, key in ipairs(commonNumbers) do
		if type(record[key]) == "number" then
			object[key] = record[key]
		end
	end
	if type(record.isVisible) == "boolean" then
		object.isVisible = record.isVisible
	end
	local r, g, b, a = colour(record.fillColor)
	if r and object.setFillColor then
		object:setFillColor(r, g, b, a)
	end
	r, g, b, a = colour(record.strokeColor)
	if r and object.setStrokeColor then
		object:setStrokeColor(r, g, b, a)
	end
	if type(record.fillEffect) == "string" and object.fill then
		object.fill.effect = record.fillEffect
	end
end

local bodyFlags = { "isBullet", "isFixedRotation", "isBodyActive", "isSleepingAllowed", "isAwake" }
local bodyNumbers = { "linearDamping", "angularDamping" }

local function addBody(self, object, record)
	local physics = needPhysics(self, "bodies")
	if not physics then
		return
	end
	local fixture = {
		bounce = number(record.bounce),
		density = number(record.density),
		friction = number(record.friction),
		radius = number(record.radius),
		shape = type(record.bodyShape) == "table" and record.bodyShape or record.shape,
		isSensor = record.isSensor == true,
	}
	local bodyType = type(record.bodyType) == "string" and record.bodyType or "dynamic"
	if not physics.addBody(object, bodyType, fixture) then
		warn("object '" .. tostring(record.id) .. "' got no body")
		return
	end
	for _, key in ipairs(bodyFlags) do
		if type(record[key]) == "boolean" then
			object[key] = record[key]
		end
	end
	for _, key in ipairs(bodyNumbers) do
		if type(record[key]) == "number" then
			object[key] = record[key]
		end
	end
end

-- A touch drags the object through a touch joint that lives as long as the touch, one joint
-- per touch. The body lives in the coordinates of the object's parent, so the finger's
-- content point is taken there.
local function addTouchJoint(self, object, record)
	local physics = needPhysics(self, "touch joints")
	if not physics then
		return
	end
	local joints, held = {}, 0
	local function target(event)
		local parent = object.parent
		if parent then
			return parent:contentToLocal(event.x, event.y)
		end
		return event.x, event.y
	end
	local function release(id)
		local joint = joints[id]
		if joint then
			joints[id] = nil
			held = held - 1
			joint:removeSelf()
		end
	end
	object:addEventListener("touch", function(event)
		local id = event.id or "touch"
		if event.phase == "began" then
			release(id)
			local joint = physics.newJoint("touch", object, target(event))
			if joint then
				joint.maxForce = number(record.maxForce, joint.maxForce)
				joint.frequency = number(record.frequency, joint.frequency)
				joint.dampingRatio = number(record.dampingRatio, joint.dampingRatio)
				joints[id] = joint
				held = held + 1
				display.getCurrentStage():setFocus(object, event.id)
			end
		elseif joints[id] and event.phase == "moved" then
			joints[id]:setTarget(target(event))
		elseif joints[id] then
			release(id)
			if held == 0 then
				display.getCurrentStage():setFocus(object, nil)
			end
		end
		return true
	end)
end

local function remember(index, key, object)
	if key == nil then
		return
	end
	local list = index[key]
	if not list then
		list = {}
		index[key] = list
	end
	list[#list + 1] = object
end

function Scene:_forgetObjects()
	self._objects = {}
	self._objectsByName = {}
	self._objectsByTag = {}
	self._groupsByName = {}
end

-- One display object from its record, in parent; a group's children follow recursively.
-- records and building are given when the object is part of a file being read.
function Scene:createObject(parent, record, records, building)
	if type(record) ~= "table" then
		error("composer_scene: createObject needs an object record", 2)
	end
	if not self._objects then
		self:_forgetObjects()
	end
	local build = builders[record.type]
	if not build then
		warn("object '" .. tostring(record.id) .. "' has the unknown type '" .. tostring(record.type) .. "'")
		return nil
	end
	local object, problem = build(parent, record)
	if not object then
		warn("object '" .. tostring(record.id) .. "' was not created: " .. (problem or "its display object failed"))
		return nil
	end
	applyCommon(object, record)
	local objects = self._objects
	objects[#objects + 1] = object
	remember(self._objectsByName, record.id, object)
	remember(self._objectsByTag, record.tag, object)
	if record.type == "group" then
		remember(self._groupsByName, record.id, object)
		self:_createChildren(object, record.children, records or {}, building or {})
	end
	if record.physicsEnabled then
		addBody(self, object, record)
	end
	if record.hasJoint then
		addTouchJoint(self, object, record)
	end
	return object
end

Scene.newObject = Scene.createObject

function Scene:_createChildren(parent, children, records, building)
	if type(children) ~= "table" then
		return
	end
	for _, identifier in ipairs(children) do
		local record = records[identifier]
		if type(record) ~= "table" then
			warn("the object '" .. tostring(identifier) .. "' is listed but not described")
		elseif building[identifier] then
			warn("the group '" .. tostring(identifier) .. "' contains itself; the inner one is left out")
		else
			building[identifier] = true
			self:createObject(parent, record, records, building)
			building[identifier] = nil
		end
	end
end

function Scene:startPhysics(xGravity, yGravity)
	local physics = needPhysics(self, "gravity and bodies")
	if not physics then
		return false
	end
	physics.start()
	physics.setGravity(number(xGravity, 0), number(yGravity, 9.8))
	self._hasPhysics = true
	return true
end

-- Reads the scene file (by default the scene's own) from the resource directory and builds
-- its objects in the view: the background, then the top-level objects in drawing order.
-- Returns the created objects, or nil and the reason.
function Scene:load(fileName)
	fileName = fileName or rawget(self, "_sceneFile")
	if type(fileName) ~= "string" then
		return nil, "no scene file given"
	end
	local path = system.pathForFile(fileName, system.ResourceDirectory)
	if not path then
		return nil, "Cannot open file " .. fileName
	end
	local document, _, problem = json.decodeFile(path)
	if not document then
		return nil, problem
	end
	local records = type(document) == "table" and document.objects
	local sceneRecord = type(records) == "table" and records[kSceneRecord]
	if type(sceneRecord) ~= "table" then
		return nil, "the file has no scene record \"objects\".\"" .. kSceneRecord .. "\""
	end
	local view = self.view
	if not view then
		view = display.newGroup()
		self.view = view
	end
	self:_forgetObjects()
	if sceneRecord.xGravity ~= nil or sceneRecord.yGravity ~= nil then
		self:startPhysics(sceneRecord.xGravity, sceneRecord.yGravity)
	end
	local r, g, b, a = colour(sceneRecord.bgColor)
	if r then
		local background = display.newRect(view, display.contentCenterX, display.contentCenterY,
			display.actualContentWidth, display.actualContentHeight)
		background:setFillColor(r, g, b, a)
		background:toBack()
	end
	self:_createChildren(view, sceneRecord.children, records, { [kSceneRecord] = true })
	return self._objects
end

Scene.loadFile = Scene.load

function Scene:getObjectByName(name)
	local list = self._objectsByName and self._objectsByName[name]
	return list and list[1]
end

function Scene:getObjectsByName(name)
	return cloneArray(self._objectsByName and self._objectsByName[name] or {})
end

function Scene:getObjectByTag(tag)
	local list = self._objectsByTag and self._objectsByTag[tag]
	return list and list[1]
end

function Scene:getObjectsByTag(tag)
	return cloneArray(self._objectsByTag and self._objectsByTag[tag] or {})
end

function Scene:getGroupByName(name)
	local list = self._groupsByName and self._groupsByName[name]
	return list and list[1]
end

return Scene
