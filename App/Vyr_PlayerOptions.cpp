/*
 * Reads the argument list from left to right into the fields of PlayerOptions and stops with a
 * message in error at the first argument that does not fit. An option with a value takes the next
 * argument and moves the loop's index past it, so a value is not looked at again as an option or a
 * path. Fields set before a failure stay set, so they count only when Parse returns true.
 */
#include "Vyr_PlayerOptions.h"

#include "Vyr_Screenshot.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Vyr
{

namespace
{

// "WxH" with both sides from 1 to the largest size.
bool ParseSize(const char* text, int& width, int& height)
{
	// strtol would skip leading blanks and take a sign, so both numbers must begin with a digit:
	// "+640x480" is refused here.
	if (!std::isdigit(static_cast<unsigned char>(text[0])))
	{
		return false;
	}
	char* end = nullptr;
	errno = 0;
	long w = std::strtol(text, &end, 10);
	// For "640x480" end stops at the 'x' and end[1] is '4'. end[1] is read only once *end is known
	// to be 'x', so it is at worst the string's terminator.
	if (errno != 0 || end == text || *end != 'x' || !std::isdigit(static_cast<unsigned char>(end[1])))
	{
		return false;
	}
	const char* rest = end + 1;
	long h = std::strtol(rest, &end, 10);
	// errno was cleared once for both calls. The range is checked while the sides are still long,
	// before they are narrowed to int.
	if (errno != 0 || *end != '\0' || w < 1 || h < 1 || w > PlayerOptions::kMaxSize || h > PlayerOptions::kMaxSize)
	{
		return false;
	}
	width = int(w);
	height = int(h);
	return true;
}

// The number after the option at i, at least least; i moves past it.
bool ParseCount(int argc, const char* const argv[], int& i, const char* need, long least, long& count,
	std::string& error)
{
	if (i + 1 >= argc)
	{
		error = need;
		return false;
	}
	const char* text = argv[++i];
	char* end = nullptr;
	errno = 0;
	long value = std::strtol(text, &end, 10);
	// An empty text leaves end at text. With least 0, "--frames -1" is refused, so an endless run
	// comes only from leaving the option out.
	if (errno != 0 || end == text || *end != '\0' || value < least)
	{
		error = std::string(need) + ", not '" + text + "'";
		return false;
	}
	count = value;
	return true;
}

} // namespace

bool PlayerOptions::Parse(int argc, const char* const argv[], std::string& error)
{
	for (int i = 1; i < argc; ++i)
	{
		const char* argument = argv[i];
		if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)
		{
			help = true;
		}
		else if (std::strcmp(argument, "--version") == 0)
		{
			version = true;
		}
		else if (std::strcmp(argument, "--frames") == 0)
		{
			if (!ParseCount(argc, argv, i, "--frames needs a number of frames", 0, frames, error))
			{
				return false;
			}
		}
		else if (std::strcmp(argument, "--memory-warning") == 0)
		{
			if (!ParseCount(argc, argv, i, "--memory-warning needs a frame number", 1, memoryWarningFrame, error))
			{
				return false;
			}
		}
		else if (std::strcmp(argument, "--size") == 0)
		{
			if (i + 1 >= argc)
			{
				error = "--size needs a size WxH";
				return false;
			}
			const char* text = argv[++i];
			if (!ParseSize(text, width, height))
			{
				error = std::string("--size needs a size WxH from 1x1 to ") + std::to_string(kMaxSize) + "x" +
					std::to_string(kMaxSize) + ", not '" + text + "'";
				return false;
			}
		}
		else if (std::strcmp(argument, "--headless") == 0)
		{
			headless = true;
		}
		else if (std::strcmp(argument, "--unpaced") == 0)
		{
			unpaced = true;
		}
		else if (std::strcmp(argument, "--device") == 0)
		{
			if (i + 1 >= argc)
			{
				error = "--device needs a kind: phone or tablet";
				return false;
			}
			const char* text = argv[++i];
			if (std::strcmp(text, "phone") != 0 && std::strcmp(text, "tablet") != 0)
			{
				error = std::string("--device needs a kind: phone or tablet, not '") + text + "'";
				return false;
			}
			device = text;
		}
		else if (std::strcmp(argument, "--url") == 0)
		{
			if (i + 1 >= argc || argv[i + 1][0] == '\0')
			{
				error = "--url needs a URL";
				return false;
			}
			url = argv[++i];
		}
		else if (std::strcmp(argument, "--screenshot") == 0)
		{
			if (i + 1 >= argc || argv[i + 1][0] == '\0')
			{
				error = "--screenshot needs a file to write";
				return false;
			}
			screenshotPath = argv[++i];
			if (!IsScreenshotName(screenshotPath))
			{
				error = "--screenshot needs a .png or .jpg file, not '" + screenshotPath + "'";
				return false;
			}
		}
		else if (argument[0] == '-' && argument[1] != '\0')
		{
			error = std::string("unknown option '") + argument + "'";
			return false;
		}
		else if (gamePath.empty())
		{
			// A lone "-" also lands here and is taken as a path.
			gamePath = argument;
		}
		else
		{
			error = "only one game folder can be given";
			return false;
		}
	}
	// Help and version need no game, but the loop does not stop at them: an unknown option after
	// "--help" still fails.
	if (!help && !version && gamePath.empty())
	{
		error = "no game folder given";
		return false;
	}
	return true;
}

} // namespace Vyr
