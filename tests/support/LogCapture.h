// Collects the engine log while it lives, a line per call.
#pragma once

#include "Core/Vyr_Log.h"

#include <string>
#include <vector>

// Clears the sink when destroyed instead of restoring an earlier one, so captures can't be nested.
// Contains looks at one call's text at a time; a phrase split over two calls is found only by
// searching Text().
class LogCapture
{
public:
	LogCapture()
	{
		Vyr_LogEnable();
		Vyr_LogSetSink(&LogCapture::Sink, this);
	}
	~LogCapture() { Vyr_LogSetSink(nullptr, nullptr); }

	const std::vector<std::string>& Lines() const { return fLines; }
	std::string Text() const
	{
		std::string all;
		for (const std::string& line : fLines)
		{
			all += line;
		}
		return all;
	}
	bool Contains(const std::string& text) const
	{
		for (const std::string& line : fLines)
		{
			if (line.find(text) != std::string::npos)
			{
				return true;
			}
		}
		return false;
	}

private:
	static void Sink(void* userData, Vyr_LogOutputMode, const char* text)
	{
		static_cast<LogCapture*>(userData)->fLines.push_back(text);
	}

	std::vector<std::string> fLines;
};
