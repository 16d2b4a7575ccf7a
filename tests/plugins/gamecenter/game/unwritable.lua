-- The service's folder and Documents cannot be written (the test and the scenario put files
-- in their place): every call answers with an error event, and the game goes on.
return function(h)
	local gamecenter, check = h.gamecenter, h.check
	local lfs = require("lfs")
	local documents = system.pathForFile(nil, system.DocumentsDirectory)
	for name in lfs.dir(documents) do
		if name ~= "." and name ~= ".." then
			os.remove(documents .. "/" .. name)
		end
	end
	check(lfs.rmdir(documents) and io.open(documents, "w"):close(), "a file in Documents' place")

	local sent = h.await(function(l) gamecenter.leaderboards.submit("best", 100, l) end)
	check(sent.status == "error" and type(sent.error) == "string", "a score that cannot be kept: " .. tostring(sent.status))
	local achievement = h.await(function(l) gamecenter.achievements.submit("first.win", 50, true, l) end)
	check(achievement.status == "error" and type(achievement.error) == "string", "an achievement that cannot be kept")
	local photo = h.await(function(l) gamecenter.player.photo("me", l) end)
	check(photo.status == "error getting image" and type(photo.error) == "string", "a photo that cannot be written")
	print("unwritable: " .. sent.error .. " / " .. photo.error)
end
