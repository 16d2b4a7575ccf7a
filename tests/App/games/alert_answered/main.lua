-- An alert shown from the main chunk: the call returns at once with a handle, and the
-- listener hears the answer later, with the 1-based index of the button.
local returned = false
local alert = native.showAlert("Save?", "Keep this game?", { "Yes", "No" }, function(event)
	if not returned then
		error("the listener ran before native.showAlert returned")
	end
	if event.name ~= "completion" or event.index ~= 1 or event.action ~= "clicked" then
		error("unexpected answer " .. tostring(event.index) .. " " .. tostring(event.action))
	end
	print("alert checks passed")
end)
returned = true
assert(alert ~= nil, "native.showAlert gave no handle")
