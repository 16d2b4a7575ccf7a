-- A grey game whose third frame fails with a word of eighty full blocks, far wider than a
-- line of the report, and forty lines more than the report has room for.
display.newRect(160, 240, 320, 480):setFillColor(0.5)

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 2 then
		print("input: ready")
	elseif frame == 3 then
		local lines = {}
		for i = 1, 40 do
			lines[i] = "line " .. i .. " of a long report"
		end
		error(string.rep("\226\150\136", 80) .. "\n" .. table.concat(lines, "\n"), 0)
	end
end)
Runtime:addEventListener("system", function(event)
	print("input: system " .. event.type)
end)
