// orvane: runs a game folder. See Vyr::PlayerOptions for the command line.

#include "Vyr_Player.h"
#include "Vyr_PlayerOptions.h"
#include "Vyr_Version.h"

#include <cstdio>

int main(int argc, char* argv[])
{
	Vyr::PlayerOptions options;
	std::string error;
	if (!options.Parse(argc, argv, error))
	{
		std::fprintf(stderr, "orvane: %s\n\n%s", error.c_str(), Vyr::PlayerOptions::kUsage);
		return 2;
	}
	if (options.help)
	{
		std::fputs(Vyr::PlayerOptions::kUsage, stdout);
		return 0;
	}
	if (options.version)
	{
		std::printf("orvane %s\n", VYR_VERSION);
		return 0;
	}
	return Vyr::Player::Run(options);
}
