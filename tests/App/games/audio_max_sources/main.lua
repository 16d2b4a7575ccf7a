-- With maxSources = 4 in config.lua the game still has every channel, and more than four
-- sounds play at once.
local function word(value, bytes)
	local text = ""
	for _ = 1, bytes do
		text = text .. string.char(value % 256)
		value = math.floor(value / 256)
	end
	return text
end

-- A tenth of a second of 8-bit mono samples at 8,000 Hz, looped while the checks run.
local samples = string.rep(string.char(128, 200, 128, 56), 200)
local wave = "RIFF" .. word(36 + #samples, 4) .. "WAVE" .. "fmt " .. word(16, 4) .. word(1, 2) .. word(1, 2)
	.. word(8000, 4) .. word(8000, 4) .. word(1, 2) .. word(8, 2) .. "data" .. word(#samples, 4) .. samples
local file = assert(io.open(system.pathForFile("tone.wav", system.TemporaryDirectory), "wb"))
file:write(wave)
file:close()

local tone = audio.loadSound("tone.wav", system.TemporaryDirectory)
local channels = {}
for _ = 1, 8 do
	channels[#channels + 1] = audio.play(tone, { loops = -1 })
end
local playing = 0
for _, channel in ipairs(channels) do
	if channel > 0 and audio.isChannelPlaying(channel) then
		playing = playing + 1
	end
end
print(("maxSources 4: %d channels, %d sounds playing at once"):format(audio.totalChannels, playing))
audio.stop()
audio.dispose(tone)
