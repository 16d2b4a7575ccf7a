-- The base class of plug-in libraries: name, publisher, version, revision, and the
-- exchangeable provider module "OrvaneProvider.<library>[.<provider>]" behind them.
local Prototype = require("OrvanePrototype")

local Library = Prototype:newClass("Library", { shouldNewConvertFirstParameterToInstance = true })
Library.name = "anonymous"
Library.publisherId = "anonymous"
Library.version = 1
Library.revision = 1

local anonymousCount = 0
local isSimulator = false
if type(system) == "table" and type(system.getInfo) == "function" then
	local ok, environment = pcall(system.getInfo, "environment")
	isSimulator = ok and environment == "simulator"
end

function Library:new(o)
	o = o or {}
	local libraryNew = Library.new
	Library.new = Prototype.new
	local ok, result = pcall(function()
		return Library:newClass(o.name):new(o)
	end)
	Library.new = libraryNew
	if not ok then
		error(result, 2)
	end
	return result
end

local function checkField(self, key, expected)
	local value = rawget(self, key)
	if value ~= nil then
		assert(type(value) == expected, "Expected " .. expected .. " for library property '" .. key .. "'. Got "
			.. type(value) .. " instead.")
	end
end

function Library:initialize()
	checkField(self, "name", "string")
	checkField(self, "publisherId", "string")
	checkField(self, "version", "number")
	checkField(self, "revision", "number")
	if rawget(self, "name") == nil then
		anonymousCount = anonymousCount + 1
		self.name = "anonymous" .. anonymousCount
	end
	if self.usesProviders then
		self:initializeProvider()
	end
end

function Library:providerNameToModuleName(providerName)
	local name = "OrvaneProvider." .. self.name
	if providerName then
		name = name .. "." .. providerName
	end
	return name
end

function Library:requireProvider(providerName)
	local moduleName = self:providerNameToModuleName(providerName)
	local ok, provider = pcall(require, moduleName)
	if ok then
		return provider
	end
	if isSimulator then
		print("WARNING: The '" .. self.name .. "' provider (" .. tostring(providerName)
			.. ") is not available on the simulator")
		return nil
	end
	error(string.format("ERROR: Could not load provider (%s) due to the following reason: %s.",
		tostring(providerName), tostring(provider)))
end

function Library:initializeProvider()
	local provider = self:requireProvider()
	if type(provider) == "table" then
		rawset(self, "_provider", provider)
		rawset(self, "_providerName", nil)
		self:setExtension(function(t, k)
			return rawget(t, "_provider")[k]
		end)
	end
end

-- A warning for the user: the native alert once the engine has one, the log until then.
function Library.showWarning(text)
	local native = rawget(_G, "native")
	local showAlert = type(native) == "table" and native.showAlert
	if type(showAlert) == "function" then
		showAlert("Warning", text, { "OK" })
	else
		print("WARNING: " .. text)
	end
end

function Library:getProvider()
	return rawget(self, "_provider")
end

function Library:getCurrentProvider()
	return rawget(self, "_providerName")
end

function Library:setCurrentProvider(name)
	if name == rawget(self, "_providerName") then
		return false
	end
	local ok, provider = pcall(self.requireProvider, self, name)
	if ok and provider then
		rawset(self, "_provider", provider)
		rawset(self, "_providerName", name)
		return true
	end
	if not isSimulator then
		print("ERROR: Could not find provider (" .. self:providerNameToModuleName(name) .. ") for library ("
			.. self.name .. ").")
	end
	return false
end

return Library
