#include "Vyr_PlayerOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Vyr
{

bool PlayerOptions::Parse(int argc, const char* const argv[], std::string& error)
{
	for (int i = 1; i < argc; ++i)
	{
		const char* argument = argv[i];
		if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
		{
			help = true;
		}
		else if (std::strcmp(argument, "--frames") == 0)
		{
			if (i + 1 >= argc)
			{
				error = "--frames needs a number of frames";
				return false;
			}
			const char* text = argv[++i];
			char* end = nullptr;
			errno = 0;
			long value = std::strtol(text, &end, 10);
			if (errno != 0 || end == text || *end != '\0' || value < 0)
			{
				error = std::string("--frames needs a number of frames, not '") + text + "'";
				return false;
			}
			frames = value;
		}
		else if (argument[0] == '-' && argument[1] != '\0')
		{
			error = std::string("unknown option '") + argument + "'";
			return false;
		}
		else if (gamePath.empty())
		{
			gamePath = argument;
		}
		else
		{
			error = "only one game folder can be given";
			return false;
		}
	}
	if (!help && gamePath.empty())
	{
		error = "no game folder given";
		return false;
	}
	return true;
}

} // namespace Vyr
