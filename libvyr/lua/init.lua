-- Start-up chunk: the global Runtime with its listener registry, the engine's print
-- and the launch-analytics hook. Function listeners run before table listeners;
-- changes made during a dispatch count from the next dispatch on.

local EventDispatcher = {}
EventDispatcher.__index = EventDispatcher

local function listenersOf(self, kind, name, create)
	local byName = rawget(self, kind)
	if not byName then
		if not create then
			return nil
		end
		byName = {}
		rawset(self, kind, byName)
	end
	local list = byName[name]
	if not list and create then
		list = {}
		byName[name] = list
	end
	return list, byName
end

local function kindOf(listener)
	local t = type(listener)
	if t == "function" then
		return "_functionListeners"
	elseif t == "table" then
		return "_tableListeners"
	end
end

local function indexIn(list, listener)
	if list then
		for i = 1, #list do
			if rawequal(list[i], listener) then
				return i
			end
		end
	end
end

function EventDispatcher:addEventListener(name, listener)
	local kind = kindOf(listener)
	if not kind then
		error("addEventListener: listener cannot be nil: " .. tostring(listener), 2)
	end
	local list = listenersOf(self, kind, name, true)
	list[#list + 1] = listener
	return true
end

function EventDispatcher:removeEventListener(name, listener)
	local kind = kindOf(listener)
	if not kind then
		return nil
	end
	local list, byName = listenersOf(self, kind, name, false)
	local i = indexIn(list, listener)
	if not i then
		return nil
	end
	table.remove(list, i)
	if #list == 0 then
		byName[name] = nil
	end
	return true
end

function EventDispatcher:hasEventListener(name, listener)
	local kind = kindOf(listener)
	return kind ~= nil and indexIn((listenersOf(self, kind, name, false)), listener) ~= nil
end

function EventDispatcher:dispatchEvent(event)
	local result = false
	local name = event.name
	local functions = listenersOf(self, "_functionListeners", name, false)
	if functions then
		local copy = { unpack(functions) }
		for i = 1, #copy do
			local listener = copy[i]
			if self:hasEventListener(name, listener) then
				local answer = listener(event)
				if answer then
					result = answer
				end
			end
		end
	end
	local tables = listenersOf(self, "_tableListeners", name, false)
	if tables then
		local copy = { unpack(tables) }
		for i = 1, #copy do
			local listener = copy[i]
			local method = listener[name]
			if type(method) == "function" and self:hasEventListener(name, listener) then
				local answer = method(listener, event)
				if answer then
					result = answer
				end
			end
		end
	end
	return result
end

Runtime = setmetatable({}, EventDispatcher)

print = orvanebaselib.print

function sendLaunchAnalytics()
	local ok, result = pcall(function()
		return require("launchpad").launchAnalytics()
	end)
	if ok then
		return result
	end
end
