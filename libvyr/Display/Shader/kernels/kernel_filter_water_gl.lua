-- Water: blurred, then banded into shades of blue.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "water"

kernel.graph =
{
	nodes =
	{
		blur = { effect = "filter.blurGaussian", input1 = "paint1" },
		bands = { effect = "filter.step", input1 = "blur" },
	},
	output = "bands",
}

return kernel
