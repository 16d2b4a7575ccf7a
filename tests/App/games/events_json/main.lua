-- The json library: round trips, its error texts and file decoding; the run fails at
-- the first failed check.
local json = require("json")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function raises(f, text, ...)
	local ok, message = pcall(f, ...)
	check(not ok and string.find(tostring(message), text, 1, true), "expected the error '" .. text .. "', got "
		.. tostring(message))
end

check(string.find(json.version, "%-1$") ~= nil, "version ends -1: " .. json.version)
check(json.null ~= nil and json.encodeexception ~= nil, "dkjson's own interface stays")

local value = { name = "orvane", list = { 1, 2.5, "three", true }, nested = { deep = { x = -4 } } }
local text = json.encode(value)
local back = json.decode(text)
check(back.name == "orvane" and back.list[2] == 2.5 and back.list[3] == "three" and back.list[4] == true
	and back.nested.deep.x == -4, "round trip of " .. text)
check(json.encode({}) == "[]" or json.encode({}) == "{}", "empty table")
check(json.decode("[1,null,3]")[3] == 3, "null inside an array")
local decoded, position = json.decode('{"a":1} tail')
check(decoded.a == 1 and position == 8, "decode answers the next position")

raises(json.decode, "json.decode called with nil string", nil)
local none, at, message = json.decode("")
check(none == nil and type(at) == "number" and type(message) == "string", "empty text gives nil, position, message")
none, at, message = json.decode("{\"a\":")
check(none == nil and message ~= nil, "truncated text gives a message")

local encoded = json.encode({ f = print })
check(string.find(encoded, "function", 1, true) ~= nil, "a function becomes an error text: " .. encoded)

-- Files.
local missing, missingAt, missingMessage = json.decodeFile("/nonexistent/orvane.json")
check(missing == nil and missingAt == 0 and string.find(missingMessage, "Cannot open file ", 1, true) == 1,
	"missing file: " .. tostring(missingMessage))
local path = os.tmpname()
local file = assert(io.open(path, "w"))
file:write('{"level": 3, "tags": ["a", "b"]}')
file:close()
local fromFile, fileAt, fileMessage = json.decodeFile(path)
check(fromFile.level == 3 and fromFile.tags[2] == "b" and fileAt == 0 and fileMessage == nil, "file decoding")
file = assert(io.open(path, "w"))
file:write('{"level": ')
file:close()
local broken, brokenAt, brokenMessage = json.decodeFile(path)
check(broken == nil and brokenAt > 0 and brokenMessage ~= nil, "broken file gives the position and the message")
os.remove(path)

-- Pretty-printing.
local pretty = json.prettify('{"b":1,"a":{"b":2,"c":3}} ')
check(pretty:find('"a"', 1, true) < pretty:find('"b":1', 1, true), "sorted top-level keys:\n" .. pretty)
check(pretty:find("\n", 1, true) ~= nil, "indented")
check(json.prettify({ z = 1, y = 2 }):find('"y"', 1, true) < json.prettify({ z = 1, y = 2 }):find('"z"', 1, true),
	"a table is sorted too")
check(json.prettify('{"a":1}  ') == nil, "two trailing characters give nil")
raises(json.prettify, "json.prettify called with nil string", nil)
raises(json.prettify, "json.prettify takes a string or a table (got number)", 5)
raises(json.prettify, "json.prettify: invalid input: ", "{oops")
raises(json.prettify, "attempt to compare", { [1] = "one", two = 2 })
print("json checks passed")
