-- Start-up chunk: the listener registry and dispatch shared by Runtime, display objects
-- and system.newEventDispatcher, the global Runtime, and the engine's additions to the
-- standard libraries. A context made without a runtime has no system, display or native
-- library; everything here that wraps them is skipped then.

local system, display, native = system, display, native
local rawget, rawset, rawequal, type, tostring, pcall = rawget, rawset, rawequal, type, tostring, pcall

-- Class kit ---------------------------------------------------------------------------

local BaseObject = {}

function BaseObject:new(o)
	o = o or {}
	setmetatable(o, self)
	self.__index = self
	return o
end

function BaseObject:newClass(o)
	local class = self:new(o)
	class._super = self
	return class
end

function cloneArray(a)
	local result = {}
	for i, v in ipairs(a) do
		result[i] = v
	end
	return result
end
local cloneArray = cloneArray

-- Listener profiling ------------------------------------------------------------------

local allocateProfile, beginProfile, addProfileEntry, endProfile
if display and display._initProfiling then
	display._initProfiling()
	allocateProfile, beginProfile = display._allocateProfile, display._beginProfile
	addProfileEntry, endProfile = display._addProfileEntry, display._endProfile
end

local profiles = {}

local function beginScope(name)
	if not allocateProfile or type(name) ~= "string" then
		return nil
	end
	local profile = profiles[name]
	if not profile then
		profile = allocateProfile(name .. " (event)")
		profiles[name] = profile
	end
	return profile and beginProfile(profile)
end

-- Dispatcher --------------------------------------------------------------------------

local EventDispatcher = BaseObject:newClass()
EventDispatcher._indexForType = { table = "_tableListeners", ["function"] = "_functionListeners" }

-- How many listeners each dispatcher has lost; while a dispatch sees no change, every
-- listener of its copy is still registered and the lookup per listener can be skipped.
local removals = setmetatable({}, { __mode = "k" })

local function defaultListener(self, name, listener)
	if not listener and self[name] then
		return self
	end
	return listener
end

local function indexIn(list, listener)
	if list then
		for i = 1, #list do
			if rawequal(list[i], listener) then
				return i
			end
		end
	end
	return nil
end

function EventDispatcher:getOrCreateTable(name, listenerType)
	local key = self._indexForType[listenerType]
	local byName = rawget(self, key)
	if not byName then
		byName = {}
		rawset(self, key, byName)
	end
	local list = byName[name]
	if not list then
		list = {}
		byName[name] = list
	end
	return list
end

function EventDispatcher:addEventListener(name, listener)
	listener = defaultListener(self, name, listener)
	local key = self._indexForType[type(listener)]
	if not key then
		error("addEventListener: listener cannot be nil: " .. tostring(key), 2)
	end
	local list = self:getOrCreateTable(name, type(listener))
	list[#list + 1] = listener
	return true
end

function EventDispatcher:removeEventListener(name, listener)
	listener = defaultListener(self, name, listener)
	local key = self._indexForType[type(listener)]
	local byName = key and rawget(self, key)
	local list = byName and byName[name]
	local i = indexIn(list, listener)
	if not i then
		return nil
	end
	-- A new array, never a change to the old one: a dispatch under way walks the old one, so
	-- it needs no copy of its own.
	local n = #list
	if n == 1 then
		byName[name] = nil
	else
		local kept = {}
		for j = 1, i - 1 do
			kept[j] = list[j]
		end
		for j = i + 1, n do
			kept[j - 1] = list[j]
		end
		byName[name] = kept
	end
	removals[self] = (removals[self] or 0) + 1
	self:didRemoveListener(name, listener)
	return true
end

function EventDispatcher:hasEventListener(name, listener)
	listener = defaultListener(self, name, listener)
	local key = self._indexForType[type(listener)]
	local byName = key and rawget(self, key)
	return indexIn(byName and byName[name], listener) ~= nil
end

function EventDispatcher:didRemoveListener(name, listener)
end

function EventDispatcher:respondsToEvent(name)
	local functions = rawget(self, "_functionListeners")
	local tables = rawget(self, "_tableListeners")
	return (functions and functions[name]) or (tables and tables[name]) or nil
end

-- Every listener runs; the last truthy answer wins; functions run before tables; a
-- listener removed during the dispatch is skipped, one added waits for the next. Arrays
-- are only appended to in place (removal makes a new one), so the dispatch walks the array
-- it started with up to the length it had.
function EventDispatcher:dispatchEvent(event)
	local result = false
	local name = event.name
	local scope
	local started = false
	local removedBefore = removals[self]

	local functions = rawget(self, "_functionListeners")
	local list = functions and functions[name]
	if list and #list > 0 then
		scope = beginScope(name)
		started = true
		for i = 1, #list do
			local listener = list[i]
			if scope then
				addProfileEntry(scope, listener)
			end
			if removals[self] == removedBefore or self:hasEventListener(name, listener) then
				local answer = listener(event)
				if answer then
					result = answer
				end
			end
		end
	end

	local tables = rawget(self, "_tableListeners")
	list = tables and tables[name]
	if list and #list > 0 then
		if not started then
			scope = beginScope(name)
		end
		for i = 1, #list do
			local listener = list[i]
			if scope then
				addProfileEntry(scope, listener)
			end
			local method = listener[name]
			if type(method) == "function"
				and (removals[self] == removedBefore or self:hasEventListener(name, listener)) then
				local answer = method(listener, event)
				if answer then
					result = answer
				end
			end
		end
	end

	if scope then
		endProfile(scope)
	end
	return result
end

if system then
	function system.newEventDispatcher()
		return EventDispatcher:new()
	end
end

-- Physics listener counts, shared by Runtime and every display object -----------------

local ListenerCountingDispatcher = EventDispatcher:newClass()
local physicsListenerCounts = { collision = 0, preCollision = 0, postCollision = 0, particleCollision = 0 }

function ListenerCountingDispatcher:addEventListener(name, listener)
	local added = EventDispatcher.addEventListener(self, name, listener)
	local count = added and physicsListenerCounts[name]
	if count then
		physicsListenerCounts[name] = count + 1
		if count == 0 and system then
			system.beginListener(name)
		end
	end
	return added or nil
end

function ListenerCountingDispatcher:removeEventListener(name, listener)
	local removed = EventDispatcher.removeEventListener(self, name, listener)
	local count = removed and physicsListenerCounts[name]
	if count then
		count = count - 1
		physicsListenerCounts[name] = count
		if count <= 0 and system then
			system.endListener(name)
		end
	end
	return removed or nil
end

-- Runtime -----------------------------------------------------------------------------

Runtime = ListenerCountingDispatcher:newClass()
if system then
	Runtime._proxy = { __index = system.__proxyindex, __newindex = system.__proxynewindex }
end
Runtime._G = _G

local eventSources = { orientation = true, accelerometer = true, gyroscope = true, location = true, heading = true }

function Runtime:addEventListener(name, listener)
	local hadListeners = self:respondsToEvent(name)
	local added = ListenerCountingDispatcher.addEventListener(self, name, listener)
	if not hadListeners and eventSources[name] and system then
		system.beginListener(name)
	end
	if name == "key" and system and system.getInfo("environment") == "simulator" then
		local platform = system.getInfo("platform")
		if platform == "ios" or platform == "tvos" or platform == "winphone" then
			print("WARNING: Runtime:addEventListener: real " .. tostring(platform)
				.. " devices don't generate 'key' events")
		end
	end
	return added
end

function Runtime:removeEventListener(name, listener)
	return ListenerCountingDispatcher.removeEventListener(self, name, listener)
end

function Runtime:didRemoveListener(name)
	if eventSources[name] and not self:respondsToEvent(name) and system then
		system.endListener(name)
	end
end

function Runtime:hasEventSource(name)
	return system.hasEventSource(name)
end

function Runtime:setCheckGlobals()
end

function Runtime.verifyListener(listener, name)
	local t = type(listener)
	if t == "function" or (t == "table" and type(listener[name]) == "function") then
		return listener
	end
	return nil
end

function Runtime.callListener(listener, name, ...)
	if type(listener) == "function" then
		return listener(...)
	end
	return listener[name](listener, ...)
end

Runtime.Object = { new = BaseObject.new }

-- The frame record starts empty: before the first frame the frame ID is 1.
local lastFrame = {}
Runtime:addEventListener("enterFrame", function(event)
	lastFrame.frame = event.frame
	lastFrame.time = event.time
end)

function Runtime.getFrameID()
	return (lastFrame.frame or 0) + 1
end

function Runtime.getFrameStartTime()
	return lastFrame.time
end

-- Display objects ---------------------------------------------------------------------

local DisplayObject = ListenerCountingDispatcher:new()

function DisplayObject:addEventListener(name, listener)
	local hadListeners = self:respondsToEvent(name)
	local added = ListenerCountingDispatcher.addEventListener(self, name, listener)
	if not hadListeners then
		self:_setHasListener(name, true)
	end
	return added
end

function DisplayObject:removeEventListener(name, listener)
	local removed = ListenerCountingDispatcher.removeEventListener(self, name, listener)
	if not self:respondsToEvent(name) then
		self:_setHasListener(name, false)
	end
	return removed
end

if system and system.__proxyregister then
	system.__proxyregister("DisplayObject", DisplayObject)
end

if display then
	function display.loadRemoteImage(url, method, listener, ...)
		local params, fileName, baseDirectory, x, y
		local arguments = { ... }
		local n = select("#", ...)
		local i = 1
		if type(arguments[i]) == "table" then
			params = arguments[i]
			i = i + 1
		end
		if type(arguments[i]) == "string" then
			fileName = arguments[i]
			i = i + 1
		end
		if type(arguments[i]) == "userdata" then
			baseDirectory = arguments[i]
			i = i + 1
		end
		if i + 1 <= n and type(arguments[i]) == "number" and type(arguments[i + 1]) == "number" then
			x, y = arguments[i], arguments[i + 1]
		end
		baseDirectory = baseDirectory or system.DocumentsDirectory
		if not fileName then
			print("ERROR: no destination filename supplied to display.loadRemoteImage()")
			return
		end
		local request = {}
		function request:networkRequest(event)
			if not event.isError and event.phase == "ended" then
				event.target = display.newImage(fileName, baseDirectory, x, y)
			end
			Runtime.callListener(listener, event.name, event)
		end
		if params then
			network.download(url, method, request, params, fileName, baseDirectory)
		else
			network.download(url, method, request, fileName, baseDirectory)
		end
	end

	function display.remove(object)
		if object and type(object.removeSelf) == "function" then
			object:removeSelf()
		end
	end

	function display.newRetinaText(...)
		print("WARNING: display.newRetinaText() has been deprecated. display.newText() is now retina-aware.")
		return display.newText(...)
	end
end

-- Time-based libraries ----------------------------------------------------------------

-- They run on the system clock, which only a context with a runtime has.
if system then
	timer = require("timer")
	easing = require("easing")
	transition = require("transition")
end

-- Collection also releases the display's orphans ----------------------------------------

do
	local luaCollect = collectgarbage
	local collectOrphans = display and display._collectOrphans
	if display then
		display._collectOrphans = nil
	end
	function collectgarbage(opt, arg)
		if opt == "collectlua" then
			return luaCollect("collect")
		end
		if opt == "collectorphans" then
			if collectOrphans then
				collectOrphans()
			end
			return 0
		end
		local result = luaCollect(opt, arg)
		if (opt == nil or opt == "collect") and collectOrphans then
			collectOrphans()
		end
		return result
	end
end

do
	local loaded, module = pcall(require, "network")
	network = loaded and module or nil
end

-- Library additions -------------------------------------------------------------------

function table.indexOf(t, value)
	if type(t) ~= "table" then
		return nil
	end
	for i = 1, #t do
		if t[i] == value then
			return i
		end
	end
	return nil
end

function table.copy(...)
	local result = {}
	local n = 0
	for k = 1, select("#", ...) do
		local source = select(k, ...)
		local i = 1
		while source[i] ~= nil do
			n = n + 1
			result[n] = source[i]
			i = i + 1
		end
	end
	return result
end

function math.round(x)
	return math.floor(x + 0.5)
end

function string.starts(s, prefix)
	return string.sub(s, 1, #prefix) == prefix
end

function string.ends(s, suffix)
	return suffix == "" or string.sub(s, -#suffix) == suffix
end

-- Videos pause while the application is suspended --------------------------------------

if native and native.newVideo then
	local videos = setmetatable({}, { __mode = "kv" })
	local pausedVideos = setmetatable({}, { __mode = "kv" })
	local newVideo = native.newVideo
	function native.newVideo(...)
		local video = newVideo(...)
		if video then
			videos[video] = video
		end
		return video
	end
	Runtime:addEventListener("_internalSystem", function(event)
		if event.type == "applicationSuspend" then
			for video in pairs(videos) do
				if video.isPaused == false then
					if type(video.pause) == "function" then
						pausedVideos[video] = video
						video:pause()
					else
						videos[video] = nil
					end
				end
			end
		elseif event.type == "applicationResume" then
			for video in pairs(pausedVideos) do
				if type(video.play) == "function" then
					video:play()
				end
			end
			for video in pairs(pausedVideos) do
				pausedVideos[video] = nil
			end
		end
	end)
end

-- print and require -------------------------------------------------------------------

print = orvanebaselib.print

do
	local luaRequire = require
	local environment = system and system.getInfo("environment")
	local platform = system and system.getInfo("platform")
	local checksPlugins = environment == "simulator" or platform == "win32" or platform == "macos"
	local configuredPlugins

	local function readConfiguredPlugins()
		if configuredPlugins then
			return configuredPlugins
		end
		configuredPlugins = {}
		local path = system.pathForFile("build.settings", system.ResourceDirectory)
		local file = path and io.open(path, "r")
		if file then
			local text = file:read("*a")
			file:close()
			local chunk = text and loadstring(text)
			if chunk then
				local environmentTable = {}
				setfenv(chunk, environmentTable)
				if pcall(chunk) and type(environmentTable.settings) == "table"
					and type(environmentTable.settings.plugins) == "table" then
					configuredPlugins = environmentTable.settings.plugins
				end
			end
		end
		return configuredPlugins
	end

	local function isPluginName(name)
		return string.starts(name, "plugin.")
			or string.find(name, "^OrvaneProvider%.[^%.]+%.[^%.]+$") ~= nil
	end

	local function warnUnconfigured(name)
		local trace = debug.traceback("WARNING: " .. name .. " is not configured in build.settings", 3)
		local lines = {}
		for line in string.gmatch(trace, "[^\n]+") do
			lines[#lines + 1] = line
			if string.ends(line, "in main chunk") then
				break
			end
		end
		print(table.concat(lines, "\n"))
	end

	function require(name)
		if type(name) == "string" and string.find(name, "/", 1, true) then
			error("Error calling 'require(\"" .. name .. "\")'. Lua requires package names to use '.' as path "
				.. "separators, not '/'. Replace the '/' characters with '.' and try again.", 2)
		end
		if checksPlugins and type(name) == "string" and isPluginName(name) then
			if not package.loaded[name] and readConfiguredPlugins()[name] == nil then
				warnUnconfigured(name)
			end
			local loaded, result = pcall(luaRequire, name)
			if loaded then
				return result
			end
			if string.starts(tostring(result), "error loading module") then
				error(result, 2)
			end
			return luaRequire((string.gsub(name, "%.", "_")))
		end
		return luaRequire(name)
	end
end

-- Native and system wrappers ----------------------------------------------------------

-- An error a wrapped function raises names the wrapper's line; it is raised again at the
-- line of the game that called the wrapper. Errors with other positions pass unchanged.
local ownPosition = '^%[string "init"%]:%d+: '
local function raisedAtGame(ok, ...)
	if ok then
		return ...
	end
	local message = ...
	if type(message) == "string" and string.find(message, ownPosition) then
		-- Level 3: past this function and the wrapper.
		error((string.gsub(message, ownPosition, "", 1)), 3)
	end
	error(message, 0)
end

if native then
	function native._getProvider(name, providerName)
		if not providerName then
			return nil
		end
		local loaded, provider = pcall(require, "OrvaneProvider.native." .. name .. "." .. providerName)
		return loaded and provider or nil
	end

	local function popupProvider(name)
		local loaded, provider = pcall(require, "OrvaneProvider.native.popup." .. tostring(name))
		return loaded and type(provider) == "table" and provider or nil
	end

	local canShowPopup, showPopup = native.canShowPopup, native.showPopup
	local function callCanShowPopup(...)
		return canShowPopup(...)
	end
	local function callShowPopup(...)
		return showPopup(...)
	end
	if canShowPopup then
		function native.canShowPopup(name, ...)
			local answer = raisedAtGame(pcall(callCanShowPopup, name, ...))
			if not answer then
				local provider = popupProvider(name)
				if provider and type(provider.canShowPopup) == "function" then
					answer = provider.canShowPopup(name, ...)
				end
			end
			return answer
		end
	end
	if showPopup then
		function native.showPopup(name, ...)
			if canShowPopup and raisedAtGame(pcall(callCanShowPopup, name)) then
				-- Not a tail call, so that the wrapper is still there to raise at the game's line.
				return (raisedAtGame(pcall(callShowPopup, name, ...)))
			end
			local provider = popupProvider(name)
			if provider and type(provider.showPopup) == "function" then
				return provider.showPopup(name, ...)
			end
			return false
		end
	end

	-- Font sizes follow the content scale when the window is resized.
	local scaled = setmetatable({}, { __mode = "k" })
	local scaleY
	local function onResize()
		local newScaleY = display.contentScaleY
		if scaleY and newScaleY ~= scaleY then
			local factor = scaleY / newScaleY
			for object in pairs(scaled) do
				local wasScaled = object.isFontSizeScaled
				object.isFontSizeScaled = true
				object.size = object.size * factor
				object.isFontSizeScaled = wasScaled
			end
		end
		scaleY = newScaleY
	end
	local function onFinalize(event)
		scaled[event.target] = nil
	end
	local function registerScaled(object)
		if not next(scaled) and not scaleY then
			scaleY = display.contentScaleY
			Runtime:addEventListener("resize", onResize)
		end
		scaled[object] = true
		object:addEventListener("finalize", onFinalize)
	end

	local function marginOf(field)
		local margin = tonumber(field.margin) or 0
		return margin > 0 and margin or 0
	end
	local function measure(field)
		local text = display.newText("X", 0, 0, field.font)
		local size, height = text.size, text.contentHeight
		text:removeSelf()
		return size, height
	end
	local function resizeFontToFitHeight(field)
		local size, height = measure(field)
		local wasScaled = field.isFontSizeScaled
		field.isFontSizeScaled = true
		field.size = size * (field.contentHeight - 2 * marginOf(field)) / height
		field.isFontSizeScaled = wasScaled
	end
	local function resizeHeightToFitFont(field)
		local _, height = measure(field)
		field.height = height + 2 * marginOf(field)
	end

	local newTextField, newTextBox = native.newTextField, native.newTextBox
	local function callNewTextField(...)
		return newTextField(...)
	end
	local function callNewTextBox(...)
		return newTextBox(...)
	end
	if newTextField then
		function native.newTextField(...)
			local field = raisedAtGame(pcall(callNewTextField, ...))
			if field then
				if display.getDefault then
					field.isFontSizeScaled = display.getDefault("isNativeTextFieldFontSizeScaled")
				end
				registerScaled(field)
				if not field.resizeFontToFitHeight then
					field.resizeFontToFitHeight = resizeFontToFitHeight
				end
				if not field.resizeHeightToFitFont then
					field.resizeHeightToFitFont = resizeHeightToFitFont
				end
				-- Fitting measures with text objects, which a build without them cannot make.
				if display.newText then
					field:resizeFontToFitHeight()
				end
			end
			return field
		end
	end
	if newTextBox then
		function native.newTextBox(...)
			local box = raisedAtGame(pcall(callNewTextBox, ...))
			if box then
				if display.getDefault then
					box.isFontSizeScaled = display.getDefault("isNativeTextBoxFontSizeScaled")
				end
				registerScaled(box)
			end
			return box
		end
	end
end

if system then
	local getInfo = system.getInfo
	function system.getInfo(key, ...)
		if key == "isoLanguageCode" then
			local value = getInfo(key, ...)
			if type(value) ~= "string" then
				return ""
			end
			value = string.gsub(string.lower(value), "_", "-")
			if string.starts(value, "zh") and not string.ends(value, "hans") and not string.ends(value, "hant") then
				local country = getInfo("isoCountryCode")
				country = type(country) == "string" and string.lower(country) or ""
				value = value .. ((country == "cn" or country == "sg") and "-hans" or "-hant")
			end
			return value
		elseif key == "isoCountryCode" then
			local value = getInfo(key, ...)
			return type(value) == "string" and string.lower(value) or ""
		end
		return getInfo(key, ...)
	end
end

function Runtime.hideErrorAlerts()
	Runtime:addEventListener("unhandledError", function()
		return true
	end)
end

function sendLaunchAnalytics()
	if system and system.getInfo("environment") == "simulator" then
		return nil
	end
	local ok, result = pcall(function()
		return require("launchpad").launchAnalytics()
	end)
	if ok then
		return result
	end
end

if system and system.getInfo("model") ~= "(null)" then
	local info = {}
	for _, key in ipairs({ "model", "architectureInfo", "platformVersion", "GL_RENDERER", "GL_VERSION", "build" }) do
		info[#info + 1] = tostring(system.getInfo(key))
	end
	local country = tostring(system.getPreference("locale", "country"))
	local identifier = tostring(system.getPreference("locale", "identifier"))
	local language = tostring(system.getPreference("locale", "language"))
	print("Platform: " .. table.concat(info, " / ") .. " / " .. tostring(system.getPreference("ui", "language"))
		.. " | " .. country .. " | " .. identifier .. " | " .. language)
end
