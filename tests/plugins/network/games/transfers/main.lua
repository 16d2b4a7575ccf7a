-- Transfers against the loopback server: the events of each phase, what is sent, how
-- responses are delivered and saved, redirects, time-outs, cancels and the application's exit.
local network = require("network")
local json = require("json")
local lfs = require("lfs")
local server = os.getenv("VYR_TEST_SERVER")
local documents = system.pathForFile("", system.DocumentsDirectory)

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function hex(text)
	return (text:gsub(".", function(c) return string.format("%02x", c:byte()) end))
end

local function readFile(name)
	local file = io.open(system.pathForFile(name, system.DocumentsDirectory), "rb")
	if not file then
		return nil
	end
	local data = file:read("*a")
	file:close()
	return data
end

local function writeFile(name, data)
	local file = io.open(system.pathForFile(name, system.DocumentsDirectory), "wb")
	file:write(data)
	file:close()
end

local function noTemporaryFiles()
	for name in lfs.dir(documents) do
		if name:find("^download%-") then
			return false
		end
	end
	return true
end

-- The steps run one after the other; each calls done when its checks are over.
local steps = {}
local function step(name, run)
	steps[#steps + 1] = { name = name, run = run }
end
local current = 0
local function nextStep()
	current = current + 1
	local entry = steps[current]
	if not entry then
		print("network checks passed")
		return
	end
	print("step: " .. entry.name)
	entry.run(nextStep)
end

-- Collects every event of one request; calls finished with them at "ended".
local function collect(finished)
	local events = {}
	return function(event)
		events[#events + 1] = event
		if event.phase == "ended" then
			finished(events, event)
		end
	end, events
end

local function echoed(event)
	check(event.status == 200 and event.responseType == "text", "echo answered: " .. tostring(event.response))
	return json.decode(event.response)
end

step("a plain request has one ended event", function(done)
	local id
	local listener = collect(function(events, event)
		check(#events == 1, "only ended")
		check(event.name == "networkRequest" and event.isError == false, "name and isError")
		check(event.status == 200 and event.response == "hello" and event.responseType == "text", "the text response")
		check(event.url == server .. "/respond?body=hello&type=text/plain", "url")
		check(event.requestId == id, "requestId equals the handle")
		check(event.responseHeaders["Content-Type"] == "text/plain", "response headers")
		check(event.bytesTransferred == 5 and event.bytesEstimated == 5, "counts")
		check(event.debug == nil, "no debug table")
		check(network.cancel(id) == true, "cancel after the end")
		done()
	end)
	id = network.request(server .. "/respond?body=hello&type=text/plain", "GET", listener)
	check(type(id) == "userdata", "a handle")
end)

step("headers and a text body", function(done)
	network.request(server .. "/echo", "POST", function(event)
		local sent = echoed(event)
		check(sent.method == "POST", "method")
		check(sent.headers["content-type"] == "text/plain; charset=UTF-8", "default content type")
		check(sent.headers["content-length"] == "6", "UTF-8 length: " .. tostring(sent.headers["content-length"]))
		check(sent.body == hex("h\195\169llo"), "body")
		check(sent.headers["x-true"] == "true" and sent.headers["x-three"] == "3" and sent.headers["x-half"] == "2.500000", "header values")
		check(sent.headers["x-text"] == "as %s given", "a string value unchanged")
		done()
	end, { body = "h\195\169llo", headers = { ["X-True"] = true, ["X-Three"] = 3, ["X-Half"] = 2.5, ["X-Text"] = "as %s given", ["content-LENGTH"] = "99" } })
end)

step("a binary body keeps its zero bytes", function(done)
	network.request(server .. "/echo", "PUT", function(event)
		local sent = echoed(event)
		check(sent.method == "PUT" and sent.body == "6100620063", "bytes: " .. sent.body)
		check(sent.headers["content-type"] == "application/octet-stream", "binary content type")
		done()
	end, { body = "a\0b\0c", bodyType = "binary" })
end)

step("a GET sends no body", function(done)
	network.request(server .. "/echo", "GET", function(event)
		local sent = echoed(event)
		check(sent.body == "" and sent.headers["content-length"] == nil, "no body, no length")
		check(sent.headers["content-type"] == "application/json; charset=UTF-8", "text mode adds the charset")
		done()
	end, { body = "ignored", headers = { ["Content-Type"] = "application/json" } })
end)

step("a body in the charset of its Content-Type", function(done)
	network.request(server .. "/echo", "POST", function(event)
		local sent = echoed(event)
		check(sent.body == "e9", "Latin-1 bytes: " .. sent.body)
		check(sent.headers["content-type"] == "text/plain; charset=ISO-8859-1", "header unchanged")
		done()
	end, { body = "\195\169", headers = { ["Content-Type"] = "text/plain; charset=ISO-8859-1" } })
end)

step("a text body that is not UTF-8 is an error", function(done)
	network.request(server .. "/echo", "POST", function(event)
		check(event.phase == "ended" and event.isError and event.status == -1, "an error event")
		check(event.response:find("UTF-8", 1, true), "says why: " .. event.response)
		done()
	end, { body = "\255abc" })
end)

-- Response charsets: { query, debug charset, source, response type, response }.
local charsets = {
	{ "type=application/json&body=" .. '{"a":1}', "UTF-8", "implicit", "text", '{"a":1}' },
	{ "type=text/html&hex=" .. hex('<html><meta charset="windows-1252"><p>\128</p>'), "windows-1252", "content", "text", '<html><meta charset="windows-1252"><p>\226\130\172</p>' },
	{ "type=text/html&hex=" .. hex('<meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-1">\233'), "ISO-8859-1", "content", "text", '<meta http-equiv="Content-Type" content="text/html; charset=ISO-8859-1">\195\169' },
	{ "type=application/xml&hex=" .. hex('<?xml version="1.0" encoding="ISO-8859-1"?><a>\233</a>'), "ISO-8859-1", "content", "text", '<?xml version="1.0" encoding="ISO-8859-1"?><a>\195\169</a>' },
	{ "type=text/plain;%20charset=ISO-8859-1&hex=e9", "ISO-8859-1", "protocol", "text", "\195\169" },
	{ "type=text/plain;%20charset=bogus&body=abc", "bogus", "protocol", "text", "abc" },
	{ "type=text/plain&hex=ff00fe", "UTF-8", "implicit", "binary", "\255\0\254" },
	{ "type=image/png&hex=89504e470d0a1a0a0000", nil, nil, "binary", "\137PNG\r\n\26\n\0\0" },
}
for index, case in ipairs(charsets) do
	step("charset case " .. index, function(done)
		network.request(server .. "/respond?" .. case[1], "GET", function(event)
			check(event.responseType == case[4], index .. ": response type " .. event.responseType)
			check(event.response == case[5], index .. ": response " .. hex(event.response))
			check(event.debug.isDebug == "true", index .. ": isDebug")
			check(event.debug.charset == case[2] and event.debug.charsetSource == case[3], index .. ": charset " .. tostring(event.debug.charset) .. " " .. tostring(event.debug.charsetSource))
			done()
		end, { debug = true })
	end)
end

step("a download with progress", function(done)
	local id
	local listener = collect(function(events, event)
		check(events[1].phase == "began" and events[1].status == 200 and events[1].bytesTransferred == 0, "began first")
		check(events[1].bytesEstimated == 300000 and events[1].response == nil, "began's estimate, no response")
		check(events[2].phase == "progress" and events[2].response == nil, "then progress")
		check(event.isError == false and event.status == 200 and event.bytesTransferred == 300000, "ended with every byte")
		check(event.responseType == "binary" and event.response.filename == "big.bin", "the saved file")
		check(event.response.baseDirectory == system.DocumentsDirectory, "in documents")
		check(event.response.fullPath == system.pathForFile("big.bin", system.DocumentsDirectory), "its full path")
		check(event.requestId == id, "every event's requestId equals the handle")
		local data = readFile("big.bin")
		check(#data == 300000 and data:byte(1) == 0 and data:byte(257) == 0 and data:byte(256) == 255, "the bytes")
		check(noTemporaryFiles(), "no temporary file left")
		done()
	end)
	id = network.download(server .. "/files/big.bin?size=300000", "GET", listener, { progress = true }, "big.bin")
end)

step("progress of many chunks is throttled", function(done)
	local started = system.getTimer()
	local progress = 0
	network.download(server .. "/respond?size=100000&chunks=10&chunkdelay=0.03", "GET", function(event)
		if event.phase == "progress" then
			progress = progress + 1
		elseif event.phase == "ended" then
			local seconds = (system.getTimer() - started) / 1000
			check(progress >= 1 and progress <= 1 + math.floor(seconds), progress .. " progress events in " .. seconds .. " s")
			check(event.bytesTransferred == 100000, "ended has the full count")
			done()
		end
	end, { progress = true }, "chunks.bin")
end)

step("an error status leaves the file alone", function(done)
	writeFile("keep.txt", "old")
	network.download(server .. "/respond?status=404&body=missing&type=text/plain", "GET", function(event)
		check(event.status == 404 and event.response == "missing" and event.responseType == "text", "the error page")
		check(readFile("keep.txt") == "old", "file untouched")
		check(noTemporaryFiles(), "no temporary file left")
		done()
	end, "keep.txt")
end)

step("a 201 is delivered, not saved", function(done)
	network.download(server .. "/respond?status=201&body=made&type=text/plain", "GET", function(event)
		check(event.status == 201 and event.response == "made", "the body in the event")
		check(readFile("created.txt") == nil, "no file")
		done()
	end, "created.txt")
end)

step("a download replaces the file", function(done)
	writeFile("replace.txt", "old")
	network.download(server .. "/respond?body=new", "GET", function(event)
		check(event.status == 200 and event.response.filename == "replace.txt", "saved")
		check(readFile("replace.txt") == "new", "replaced")
		done()
	end, "replace.txt")
end)

step("an empty 200 makes no file", function(done)
	network.download(server .. "/respond?body=", "GET", function(event)
		check(event.status == 200 and event.isError == false and event.response == "", "an empty response")
		check(readFile("empty.txt") == nil, "no file")
		done()
	end, "empty.txt")
end)

step("redirects are followed", function(done)
	local target = server .. "/respond?body=there"
	network.request(server .. "/redirect?to=" .. target:gsub("&", "%%26"), "GET", function(event)
		check(event.status == 200 and event.response == "there", "followed")
		done()
	end)
end)

step("or not", function(done)
	network.request(server .. "/redirect?to=/respond", "GET", function(event)
		check(event.status == 302 and event.response == "moved", "the redirect itself")
		done()
	end, { handleRedirects = false })
end)

step("a redirect to a file is refused", function(done)
	network.request(server .. "/redirect?to=file:///etc/passwd", "GET", function(event)
		check(event.isError and event.status == -1, "an error")
		check(not event.response:find("root:", 1, true), "no file read")
		done()
	end)
end)

step("a file URL is refused", function(done)
	network.request("file:///etc/passwd", "GET", function(event)
		check(event.isError and event.status == -1, "an error")
		done()
	end)
end)

step("a server whose certificate nobody signed is refused", function(done)
	network.request(server .. "/tls", "GET", function(answer)
		local url = "https://127.0.0.1:" .. answer.response .. "/respond?body=secret"
		network.request(url, "GET", function(event)
			check(event.isError and event.status == -1 and event.response ~= "secret", "TLS verification stays on")
			done()
		end)
	end)
end)

step("a time-out", function(done)
	local started = system.getTimer()
	network.request(server .. "/respond?delay=5&body=late", "GET", function(event)
		check(event.isError and event.status == -1 and event.responseType == "text", "timed out")
		check(event.responseHeaders == nil, "no response headers")
		check(system.getTimer() - started >= 900, "after the time-out")
		done()
	end, { timeout = 1 })
end)

step("HEAD", function(done)
	network.request(server .. "/respond?body=abc", "head", function(event)
		check(event.status == 200 and event.response == "", "no body")
		done()
	end)
end)

step("an upload with its arguments shifted", function(done)
	writeFile("up.bin", "x\0y")
	local began = false
	local id = network.upload(server .. "/echo", "POST", function(event)
		if event.phase == "began" then
			began = true
			check(event.status == -1 and event.bytesEstimated == 3, "began of an upload")
		elseif event.phase == "ended" then
			local sent = echoed(event)
			check(sent.body == "780079" and sent.headers["content-type"] == "application/x-test", "the file with its type")
			check(event.bytesTransferred == 3, "every byte sent")
			done()
		end
	end, { progress = true }, "up.bin", system.DocumentsDirectory, "application/x-test")
	check(began and id ~= nil, "began before upload returned")
end)

step("an upload from the resource directory, its fifth argument the type", function(done)
	network.upload(server .. "/echo", "PUT", function(event)
		local sent = echoed(event)
		check(sent.method == "PUT" and sent.headers["content-type"] == "text/x-lua", "type")
		check(#sent.body > 0, "the resource file")
		done()
	end, "main.lua", "text/x-lua")
end)

-- Waits, then checks that nothing came.
local function expectSilence(calls, done)
	timer.performWithDelay(2500, function()
		check(calls() == 0, "no event after the cancel")
		done()
	end)
end

step("nothing after a cancel", function(done)
	local count = 0
	local id = network.request(server .. "/respond?delay=1&body=x", "GET", function()
		count = count + 1
	end)
	check(network.cancel(id) == true and network.cancel(id) == true, "cancel twice")
	expectSilence(function() return count end, done)
end)

step("a response file never goes into the game's own folder", function(done)
	local targets = { system.ResourceDirectory, "Documents", io.stdout }
	local left = #targets
	for i, target in ipairs(targets) do
		local name = "response-" .. i .. ".txt"
		local params = { response = { filename = name, baseDirectory = target } }
		network.request(server .. "/respond?body=kept" .. i, "GET", function(event)
			check(event.status == 200 and event.response.filename == name, "saved: " .. tostring(event.response))
			check(event.response.baseDirectory == system.DocumentsDirectory, "in Documents")
			check(readFile(name) == "kept" .. i, "the file in Documents")
			check(io.open(system.pathForFile(name, system.ResourceDirectory) or "", "rb") == nil, "none among the game's files")
			left = left - 1
			if left == 0 then
				done()
			end
		end, params)
	end
end)

step("a failing long URL", function(done)
	network.request("http://127.0.0.1:1/" .. string.rep("a", 5000), "GET", function(event)
		check(event.isError and event.status == -1, "an error")
		done()
	end)
end)

step("the application's exit cancels every request", function(done)
	local count = 0
	for _ = 1, 3 do
		network.download(server .. "/respond?delay=1&body=x", "GET", function()
			count = count + 1
		end, { progress = true }, "exit.txt")
	end
	Runtime:dispatchEvent({ name = "system", type = "applicationExit" })
	expectSilence(function() return count end, done)
end)

nextStep()
