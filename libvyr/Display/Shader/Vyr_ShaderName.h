#pragma once

// An effect name parsed into its category word and the name after the first dot
// ("filter.custom.glitter" gives filter and custom.glitter).

#include "Renderer/Vyr_ShaderResource.h"

#include <string>

namespace Vyr
{

struct ShaderName
{
	explicit ShaderName(const char* text);
	ShaderName(ShaderResource::_Category category, const char* name) :
		fCategory(category),
		fName(name ? name : "")
	{
	}

	ShaderResource::_Category fCategory;
	std::string fName;
};

} // namespace Vyr
