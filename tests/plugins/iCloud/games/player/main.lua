-- plugin.iCloud in the player itself: a value, a document and a record, each written, read back
-- and removed, with one line for the log.
local iCloud = require("plugin.iCloud")

local function fail(what)
	print("icloud player game failed: " .. what)
	native.requestExit()
end

iCloud.set("visits", (iCloud.get("visits") or 0) + 1)
local name = "player-" .. os.time() .. "-" .. math.random(1000000)
local contents = "saved\0game"

iCloud.docWrite({ filename = name, contents = contents, onComplete = function(event)
	if event.isError then
		return fail("docWrite " .. tostring(event.error))
	end
	iCloud.docRead({ filename = name, onComplete = function(event)
		if event.contents ~= contents then
			return fail("docRead")
		end
		iCloud.docDelete({ filename = name, onComplete = function()
			local record = iCloud.recordCreate({ type = "Visit", recordName = name, table = { count = iCloud.get("visits") } })
			record:save({ onComplete = function(event)
				if event.isError then
					return fail("save " .. tostring(event.error))
				end
				iCloud.recordFetch({ recordName = name, onComplete = function(event)
					if event.isError then
						return fail("fetch " .. tostring(event.error))
					end
					local count = event.record:get("count")
					iCloud.recordDelete({ recordName = name, onComplete = function(event)
						print("icloud player game: document read back " .. #contents .. " bytes, record count "
							.. count.type .. ", deleted " .. tostring(not event.isError))
						native.requestExit()
					end })
				end })
			end })
		end })
	end })
end })
