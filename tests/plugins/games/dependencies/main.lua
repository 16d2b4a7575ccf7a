-- Checks of the dependency modules a game requires. The first failed check raises an
-- error, which stops the main chunk before its last line prints that all checks passed.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

-- The engine's preloads of compiled libraries.
for _, name in ipairs({ "lpeg", "re", "crypto", "sqlite3", "store" }) do
	check(type(package.preload[name]) == "function", "package.preload." .. name)
end

local folder = os.tmpname()
os.remove(folder)

-- lfs
local lfs = require("lfs")
check(lfs.mkdir(folder), "lfs.mkdir")
check(lfs.attributes(folder, "mode") == "directory", "lfs.attributes mode")
local file = io.open(folder .. "/a.txt", "w")
file:write("abc")
file:close()
local names = {}
for name in lfs.dir(folder) do
	names[name] = true
end
check(names["a.txt"] and names["."], "lfs.dir lists the folder")
check(lfs.attributes(folder .. "/a.txt").size == 3, "lfs.attributes size")
check(type(lfs.currentdir()) == "string", "lfs.currentdir")

-- lpeg and re
local lpeg = require("lpeg")
check(lpeg.match(lpeg.C(lpeg.R("az") ^ 1), "hello1") == "hello", "lpeg.match capture")
local re = require("re")
check(re.match("key = 42", "{[a-z]+} ' '* '=' ' '* {%d+}") == "key", "re.match")
check(re.find("abc 123", "[0-9]+") == 5, "re.find")
check(re.gsub("a-b-c", "'-'", "+") == "a+b+c", "re.gsub")

-- socket and its Lua modules
local socket = require("socket")
check(type(socket.gettime()) == "number", "socket.gettime")
local url = require("socket.url")
local parsed = url.parse("http://example.test:8080/path?x=1")
check(parsed.host == "example.test" and parsed.port == "8080" and parsed.query == "x=1", "socket.url.parse")
check(url.escape("a b") == "a%20b", "socket.url.escape")
local ltn12 = require("ltn12")
local chunks = {}
ltn12.pump.all(ltn12.source.string("pumped"), (ltn12.sink.table(chunks)))
check(table.concat(chunks) == "pumped", "ltn12 pump")
local mime = require("mime")
check((mime.b64("hello")) == "aGVsbG8=", "mime.b64")
check((mime.unb64("aGVsbG8=")) == "hello", "mime.unb64")
check(type(require("socket.http").request) == "function", "socket.http")
for _, name in ipairs({ "socket.ftp", "socket.smtp", "socket.tp", "socket.headers", "socket.mbox", "socket.unix" }) do
	check(require(name) ~= nil, "require " .. name)
end

local server = assert(socket.bind("127.0.0.1", 0))
local _, port = server:getsockname()
local client = assert(socket.connect("127.0.0.1", port))
local accepted = assert(server:accept())
client:send("ping\n")
check(accepted:receive("*l") == "ping", "loopback TCP")
accepted:close()
client:close()
server:close()

-- sqlite3
local sqlite3 = require("sqlite3")
local db = sqlite3.open_memory()
check(db:exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, score REAL)") == sqlite3.OK, "exec create")
local insert = db:prepare("INSERT INTO t (name, score) VALUES (?, ?)")
for i, name in ipairs({ "ann", "bob", "it's; DROP TABLE t; --" }) do
	check(insert:bind_values(name, i * 1.5) == sqlite3.OK, "bind_values")
	check(insert:step() == sqlite3.DONE, "step insert")
	check(db:last_insert_rowid() == i and db:changes() == 1, "last_insert_rowid and changes")
	insert:reset()
end
check(insert:finalize() == sqlite3.OK, "finalize")
local rows = {}
for row in db:nrows("SELECT id, name, score FROM t ORDER BY id") do
	rows[#rows + 1] = row
end
check(#rows == 3 and rows[3].name == "it's; DROP TABLE t; --" and rows[2].score == 3, "nrows")
for id, name in db:urows("SELECT id, name FROM t WHERE id = 1") do
	check(id == 1 and name == "ann", "urows")
end
for row in db:rows("SELECT count(*) FROM t") do
	check(row[1] == 3, "rows")
end
local select = db:prepare("SELECT name FROM t WHERE score > :minimum ORDER BY score DESC")
check(select:bind_names({ minimum = 2 }) == sqlite3.OK, "bind_names")
check(select:step() == sqlite3.ROW and select:get_value(0) == "it's; DROP TABLE t; --", "get_value")
check(select:get_names()[1] == "name", "get_names")
select:finalize()
local seen = {}
check(db:exec("SELECT name FROM t ORDER BY id", function(udata, columns, values, names)
	seen[#seen + 1] = udata .. values[1] .. names[1]
	return 0
end, ">") == sqlite3.OK and seen[2] == ">bobname", "exec with callback")
check(db:exec("SELECT name FROM t", function() return 1 end) == sqlite3.ABORT, "exec callback stops")
local ok, message = pcall(db.exec, db, "SELECT 1", function() error("from the callback") end)
check(not ok and message:find("from the callback"), "exec callback error")
check(db:exec("SELECT * FROM missing") ~= sqlite3.OK and db:errmsg():find("no such table"), "errmsg")
check(db:errcode() == sqlite3.ERROR, "errcode")
check(db:prepare("NOT SQL") == nil, "prepare of bad SQL")
check(db:close() == sqlite3.OK and not db:isopen(), "close")
check(not pcall(db.exec, db, "SELECT 1"), "closed connection refuses")

local path = folder .. "/scores.db"
local stored = assert(sqlite3.open(path))
stored:exec("CREATE TABLE s (v INTEGER)")
stored:exec("INSERT INTO s VALUES (7)")
stored:close()
stored = assert(sqlite3.open(path))
for v in stored:urows("SELECT v FROM s") do
	check(v == 7, "a stored database keeps its rows")
end
stored:close()
local none, message2 = sqlite3.open(folder .. "/missing/x.db")
check(none == nil and type(message2) == "string", "open of an impossible path")

-- the built-in libraries and their base class
local ads = require("ads")
check(ads.name == "ads" and ads.isStub and ads:instanceOf(require("OrvaneLibrary")), "the ads library")

os.remove(path)
os.remove(folder .. "/a.txt")
lfs.rmdir(folder)
print("dependency checks passed")
