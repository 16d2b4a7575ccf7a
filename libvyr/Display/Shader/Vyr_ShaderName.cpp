/*
 * Splits an effect name at its first dot; without a dot the category stays default and the name
 * empty.
 */
#include "Display/Shader/Vyr_ShaderName.h"

#include <cstring>

namespace Vyr
{

ShaderName::ShaderName(const char* text) :
	fCategory(ShaderResource::kDefault),
	fName()
{
	const char* dot = text ? strchr(text, '.') : nullptr;
	if (!dot)
	{
		return;
	}
	const std::string word(text, (size_t)(dot - text));
	fCategory = ShaderResource::CategoryForString(word.c_str());
	fName = dot + 1;
}

} // namespace Vyr
