-- Bloom: the bright parts, blurred and added back onto the image.
local kernel = {}

kernel.language = "glsl"
kernel.category = "filter"
kernel.name = "bloom"

kernel.graph =
{
	nodes =
	{
		bright = { effect = "filter.levels", input1 = "paint1" },
		blur = { effect = "filter.blurGaussian", input1 = "bright" },
		add = { effect = "composite.add", input1 = "blur", input2 = "paint1" },
	},
	output = "add",
}

return kernel
