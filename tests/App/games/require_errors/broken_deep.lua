-- An error deep in a module: its frames stay in the traceback.
local function explode()
	local value = nil
	return value.field
end
explode()
return {}
