local helper = {}

function helper.fail()
	error("the helper fails on purpose")
end

return helper
