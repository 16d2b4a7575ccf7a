-- The class kit of plug-in libraries and providers: classes are tables whose raw
-- field class is themselves; instances take their class as metatable.
local P = {}
P.__index = P
P.super = P
P.class = P
P.name = "OrvanePrototype"
P._defaults = { newClassOptions = {}, anonymousCount = 0 }

local function checkTable(value, position)
	local kind = type(value)
	assert(kind == "nil" or kind == "table",
		"Bad argument #" .. position .. " to new() (Expected table. Got " .. kind .. ".)")
end

function P:new(o, params)
	checkTable(o, 1)
	checkTable(params, 2)
	local class = rawget(self, "class") == self and self or self.class
	local instance, parameters
	if class.shouldNewConvertFirstParameterToInstance then
		instance, parameters = o or {}, params
	else
		instance, parameters = {}, o
	end
	instance.__index = instance
	instance.__metatableOrig = class
	instance.class = class
	setmetatable(instance, class)
	instance:initialize(parameters)
	return instance
end

function P:initialize(params)
end

function P:newClass(name, options)
	options = options or P._defaults.newClassOptions
	local class = {}
	class.__index = class
	class.__metatableOrig = self.class
	if name == nil then
		name = "OrvanePrototype.anonymous." .. P._defaults.anonymousCount
		P._defaults.anonymousCount = P._defaults.anonymousCount + 1
	end
	class.name = name
	class.super = self
	class.class = class
	class.shouldNewConvertFirstParameterToInstance = options.shouldNewConvertFirstParameterToInstance
	setmetatable(class, self)
	return class
end

function P:isClass()
	return rawget(self, "class") == self
end

function P:isRoot()
	return self == P
end

function P:instanceOf(class)
	if type(class) ~= "table" or rawget(class, "class") ~= class then
		return false
	end
	local current = self.class
	while current do
		if current == class then
			return true
		end
		local parent = rawget(current, "super")
		if parent == nil or parent == current then
			return false
		end
		current = parent
	end
	return false
end

function P:setExtension(indexFunction)
	local class = rawget(self, "__metatableOrig") or getmetatable(self)
	if type(indexFunction) == "function" then
		setmetatable(self, {
			__index = function(t, k)
				local value = indexFunction(t, k)
				if value ~= nil then
					return value
				end
				local fallback = class and class.__index
				if type(fallback) == "function" then
					return fallback(t, k)
				elseif type(fallback) == "table" then
					return fallback[k]
				end
				return nil
			end,
		})
	else
		setmetatable(self, class)
	end
end

return P
