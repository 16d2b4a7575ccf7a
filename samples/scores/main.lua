-- Scores: fetches a JSON list of scores over HTTP and shows it in a table view.
-- The address is SCORES_URL from the environment, else a server on this machine's port 8080
-- (python3 -m http.server 8080 in a folder with a scores.json).
local json = require("json")
local widget = require("widget")

local url = os.getenv("SCORES_URL") or "http://127.0.0.1:8080/scores.json"

display.setDefault("background", 0.95, 0.95, 0.97)
local title = display.newText({ text = "Scores", x = 160, y = 24, fontSize = 20 })
title:setFillColor(0.1, 0.1, 0.2)
local status = display.newText({ text = "Fetching " .. url, x = 160, y = 52, width = 300, fontSize = 11, align = "center" })
status:setFillColor(0.4, 0.4, 0.5)

local scores = {}
local list = widget.newTableView({
	x = 160, y = 270, width = 300, height = 400,
	onRowRender = function(event)
		local row, entry = event.row, scores[event.row.index]
		local name = display.newText(row, entry.name, 16, row.contentHeight / 2, native.systemFont, 16)
		name.anchorX = 0
		name:setFillColor(0.1, 0.1, 0.2)
		local score = display.newText(row, tostring(entry.score), row.contentWidth - 16, row.contentHeight / 2,
			native.systemFontBold, 16)
		score.anchorX = 1
		score:setFillColor(0.2, 0.4, 0.9)
	end,
})

local function onResponse(event)
	if event.isError or event.status ~= 200 then
		status.text = "Could not fetch the scores: " .. (event.isError and tostring(event.response) or ("status " .. event.status))
		print("scores: " .. status.text)
		return
	end
	local data, position, message = json.decode(event.response)
	if type(data) ~= "table" then
		status.text = "The scores are not JSON: " .. tostring(message) .. " at " .. tostring(position)
		print("scores: " .. status.text)
		return
	end
	table.sort(data, function(a, b) return a.score > b.score end)
	scores = data
	for _ = 1, #scores do list:insertRow({ rowHeight = 36 }) end
	status.text = #scores .. " scores"
	print(string.format("scores: %d entries, best %s with %d", #scores, scores[1].name, scores[1].score))
end

network.request(url, "GET", onResponse, { timeout = 10 })
