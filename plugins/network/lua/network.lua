-- The script-facing half of the "network" library: argument checks and shifting for
-- request, download and upload, which all end in the native request_native.
local Library = require("OrvaneLibrary")

local lib = Library:new({ name = "network", publisherId = "com.orvane" })

local standardMethods = { GET = true, PUT = true, POST = true, HEAD = true, DELETE = true, PATCH = true }
local warnedMethods = {}

local function debugPrint()
end

-- Raised at the script's call of request, download or upload, above validate.
local function fail(caller, message, value)
	error(caller .. message .. type(value) .. ")", 4)
end

local function validate(caller, url, method, listener, params, filename, baseDirectory, contentType)
	if type(url) ~= "string" then
		fail(caller, ": 'url' parameter must be a string (got ", url)
	end
	if method and type(method) ~= "string" then
		fail(caller, ": 'method' parameter must be a string (got ", method)
	end
	if listener and type(listener) ~= "function" and type(listener) ~= "table" then
		fail(caller, ": 'listener' parameter must be a function (got ", listener)
	end
	if params and type(params) ~= "table" then
		fail(caller, ": 'params' parameter must be a table (got ", params)
	end
	if filename and type(filename) ~= "string" then
		fail(caller, ": 'filename' parameter must be a string (got ", filename)
	end
	if baseDirectory and type(baseDirectory) ~= "userdata" then
		fail(caller, ": 'baseDirectory' parameter must be a system directory constant (got ", baseDirectory)
	end
	if contentType and type(contentType) ~= "string" then
		fail(caller, ": 'contentType' parameter must be a string (got ", contentType)
	end
end

local function checkMethod(caller, method, default)
	method = method and string.upper(method) or default
	-- A method that is no HTTP token is refused by the native reader; it is not echoed here.
	local isToken = method ~= "" and not string.find(method, "[^%w!#$%%&'*+%-.^_`|~]")
	if isToken and not standardMethods[method] and not warnedMethods[method] then
		print("WARNING: nonstandard " .. caller .. " method \"" .. method .. "\" may require custom HTTP headers")
		warnedMethods[method] = true
	end
	debugPrint(caller, method)
	return method
end

-- params[key], made when absent; nil when it holds something else, which the native
-- reader then reports.
local function subtable(params, key)
	if params[key] == nil then
		params[key] = {}
	end
	return type(params[key]) == "table" and params[key] or nil
end

function _network_pathForFile(filename, baseDirectory)
	local path = system.pathForFile(filename, baseDirectory)
	return path, baseDirectory == nil or baseDirectory == system.ResourceDirectory
end

-- Kept at load: a game that replaces the debug library still gets its positions.
local getinfo = debug and debug.getinfo

-- "chunk:line: " of the script's call of request, download or upload, as the native half's
-- messages name it; level counts from the function that asks.
local function scriptPosition(level)
	local info = getinfo and getinfo(level + 2, "Sl")
	if info and info.currentline and info.currentline > 0 then
		return info.short_src .. ":" .. info.currentline .. ": "
	end
	return ""
end

local writableDirectories = { "DocumentsDirectory", "TemporaryDirectory", "CachesDirectory", "ApplicationSupportDirectory" }

-- Where a response may be written: a writable system directory, else Documents with a warning,
-- so that no transfer replaces the game's own files.
local function responseDirectory(caller, baseDirectory)
	if baseDirectory == nil then
		return system.DocumentsDirectory
	end
	for _, name in ipairs(writableDirectories) do
		if baseDirectory == system[name] then
			return baseDirectory
		end
	end
	local named = baseDirectory == system.ResourceDirectory and "system.ResourceDirectory" or "a base directory that is not a writable system directory"
	print("WARNING: " .. scriptPosition(2) .. caller .. "() cannot save to " .. named .. ", using system.DocumentsDirectory instead")
	return system.DocumentsDirectory
end

function lib.request(url, method, listener, params)
	validate("network.request", url, method, listener, params)
	if type(params) == "table" and type(params.response) == "table" then
		params.response.baseDirectory = responseDirectory("network.request", params.response.baseDirectory)
	end
	method = checkMethod("network.request", method, "GET")
	return lib.request_native(url, method, listener, params)
end

function lib.download(url, method, listener, params, filename, baseDirectory)
	if type(params) == "string" then
		filename, baseDirectory, params = params, filename, nil
	end
	-- The table is checked below; a value of another type is left for the check to name.
	if params == nil or type(params) == "table" then
		params = params or {}
		params.progress = params.progress and "download" or nil
		if baseDirectory == nil or type(baseDirectory) == "userdata" then
			baseDirectory = responseDirectory("network.download", baseDirectory)
		end
		local response = subtable(params, "response")
		if response then
			response.filename = filename
			response.baseDirectory = baseDirectory
		end
	end
	validate("network.download", url, method, listener, params, filename, baseDirectory)
	method = checkMethod("network.download", method, "GET")
	return lib.request_native(url, method, listener, params)
end

function lib.upload(url, method, listener, params, filename, baseDirectory, contentType)
	if type(params) == "string" then
		contentType, baseDirectory, filename, params = baseDirectory, filename, params, nil
	end
	if type(baseDirectory) == "string" then
		contentType, baseDirectory = baseDirectory, nil
	end
	if params == nil or type(params) == "table" then
		params = params or {}
		params.progress = params.progress and "upload" or nil
		local body = subtable(params, "body")
		if body then
			body.filename = filename
			body.baseDirectory = baseDirectory
		end
		local headers = contentType and subtable(params, "headers")
		if headers then
			headers["Content-Type"] = contentType
		end
	end
	validate("network.upload", url, method, listener, params, filename, baseDirectory, contentType)
	method = checkMethod("network.upload", method, "POST")
	return lib.request_native(url, method, listener, params)
end

function lib.setStatusListener()
	print("WARNING: network.setStatusListener() is not supported on this platform")
end

return lib
