-- Sound on a host without a sound device: the player plays on a silent output, so a sound
-- runs for its length in real time and then completes; failed loads say why they failed. The
-- output renders up to two slices (40 ms) a pass, so a sound may end that much early.
local socket = require("socket")

local function word(value, bytes)
	local text = ""
	for _ = 1, bytes do
		text = text .. string.char(value % 256)
		value = math.floor(value / 256)
	end
	return text
end

-- A tenth of a second of 8-bit mono samples at 8,000 Hz.
local samples = string.rep(string.char(128, 200, 128, 56), 200)
local wave = "RIFF" .. word(36 + #samples, 4) .. "WAVE" .. "fmt " .. word(16, 4) .. word(1, 2) .. word(1, 2)
	.. word(8000, 4) .. word(8000, 4) .. word(1, 2) .. word(8, 2) .. "data" .. word(#samples, 4) .. samples
local function write(name, contents)
	local file = assert(io.open(system.pathForFile(name, system.TemporaryDirectory), "wb"))
	file:write(contents)
	file:close()
end
write("tone.wav", wave)
write("words.wav", "not a sound, only words")

print("missing: " .. tostring(audio.loadSound("missing.wav")))
print("words: " .. tostring(audio.loadSound("words.wav", system.TemporaryDirectory)))
print("nothing played: " .. audio.play(nil))

local tone = audio.loadSound("tone.wav", system.TemporaryDirectory)
local started = socket.gettime()
local completed
print("playing on channel " .. audio.play(tone, { onComplete = function(event)
	completed = socket.gettime() - started
	print(("sound completed (%s) after at least half its length: %s"):format(tostring(event.completed),
		tostring(completed >= 0.05)))
end }))

-- The sound finishes in real time on the mixer's thread; each frame waits a little for it.
Runtime:addEventListener("enterFrame", function(event)
	if not completed then
		socket.sleep(0.02)
	end
	if event.frame == 299 and not completed then
		print("the sound never completed")
	end
end)
