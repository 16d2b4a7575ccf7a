-- json: dkjson with decode errors returned rather than raised, encoding that writes an
-- error text for values JSON cannot hold, file decoding and pretty-printing.

local dkjson = require("dkjson")

local json = dkjson
local decode, encode = dkjson.decode, dkjson.encode

json.version = dkjson.version .. "-1"

function json.decode(text, position, nullValue, ...)
	if text == nil then
		error("json.decode called with nil string", 2)
	end
	return decode(text, position, nullValue, ...)
end

function json.encode(value, state)
	state = state or {}
	if state.exception == nil then
		state.exception = json.encodeexception
	end
	return encode(value, state)
end

function json.decodeFile(path, position, nullValue, ...)
	local file, reason = io.open(path, "r")
	if not file then
		return nil, 0, "Cannot open file " .. tostring(reason)
	end
	local text = file:read("*a")
	file:close()
	local value, at, message = json.decode(text, position, nullValue, ...)
	if message then
		return nil, at, message
	end
	return value, 0, nil
end

function json.prettify(value)
	if value == nil then
		error("json.prettify called with nil string", 2)
	end
	local t = type(value)
	if t ~= "string" and t ~= "table" then
		error("json.prettify takes a string or a table (got " .. t .. ")", 2)
	end
	if t == "string" then
		local decoded, at, message = decode(value)
		if message then
			error("json.prettify: invalid input: " .. message, 2)
		end
		if at < #value then
			print("Warning: json.prettify: extra data at end of JSON")
			return nil
		end
		value = decoded
	end
	if type(value) ~= "table" then
		return encode(value, { indent = true, exception = json.encodeexception })
	end
	local keys = {}
	for key in pairs(value) do
		keys[#keys + 1] = key
	end
	table.sort(keys)
	return encode(value, { indent = true, keyorder = keys, exception = json.encodeexception })
end

return json
