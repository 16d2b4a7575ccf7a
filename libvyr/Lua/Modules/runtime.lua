-- The image-suffix table of config.lua as {scale, suffix} records by ascending scale.
function _createImageSuffixTable(t)
	local result = {}
	for suffix, scale in pairs(t) do
		if type(suffix) == "string" and type(scale) == "number" then
			result[#result + 1] = { scale, suffix }
		end
	end
	if #result == 0 then
		return nil
	end
	table.sort(result, function(a, b)
		return a[1] < b[1]
	end)
	return result
end
