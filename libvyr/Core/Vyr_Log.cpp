/*
 * Formats printf-style messages and hands each one to a sink, the standard output or the system
 * log. Vyr_LogV checks the switch, settles the output mode, then looks for a sink, which takes
 * precedence over both destinations. The mode is decided once and kept in an atomic until
 * Vyr_LogResetOutputMode clears it, so a later Vyr_LogSetUseSystemLog has no effect before such a
 * reset. The sink and its user data share a mutex; the other settings are atomics.
 */
#include "Core/Vyr_Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <syslog.h>
#include <unistd.h>

namespace
{

constexpr size_t kInitialBufferSize = 1024;
constexpr size_t kMaximumBufferSize = 8388608;

std::atomic<bool> sEnabled{true};
std::atomic<bool> sUseSystemLog{false};
std::atomic<int> sMode{kVyr_LogOutputUndecided};

std::mutex sSinkMutex;
Vyr_LogSink sSink = nullptr;
void* sSinkUserData = nullptr;

// The standard output when it is open (a terminal, a pipe or a file, whoever started the
// process), the system log when it is closed or the user default asks for it.
Vyr_LogOutputMode DecideMode()
{
	int mode = sMode.load(std::memory_order_acquire);
	if (mode != kVyr_LogOutputUndecided)
	{
		return static_cast<Vyr_LogOutputMode>(mode);
	}
	Vyr_LogOutputMode decided = kVyr_LogOutputTerminal;
	// F_GETFD fails on a closed descriptor, so this tests for an open standard output without
	// writing to it.
	if (fcntl(STDOUT_FILENO, F_GETFD) == -1 || sUseSystemLog.load())
	{
		decided = kVyr_LogOutputSystemLog;
	}
	// Threads logging their first messages together may decide differently; the first value stored
	// stands, and the others read it back below.
	int expected = kVyr_LogOutputUndecided;
	sMode.compare_exchange_strong(expected, decided);
	return static_cast<Vyr_LogOutputMode>(sMode.load());
}

// Formats into a buffer that starts at 1,024 bytes and doubles up to 8 MiB.
bool FormatMessage(const char* format, va_list arguments, std::string& text)
{
	// A bare "%s" needs no formatting, so its text is copied whole and the 8 MiB limit does not
	// apply to it.
	if (std::strcmp(format, "%s") == 0)
	{
		va_list copy;
		va_copy(copy, arguments);
		const char* argument = va_arg(copy, const char*);
		va_end(copy);
		text = argument != nullptr ? argument : "(null)";
		return true;
	}
	size_t size = kInitialBufferSize;
	text.resize(size);
	va_list copy;
	// Reading a va_list uses it up, so each pass works on a copy and the caller can still format
	// the arguments itself after a failure.
	va_copy(copy, arguments);
	int needed = std::vsnprintf(text.data(), size, format, copy);
	va_end(copy);
	if (needed < 0)
	{
		return false;
	}
	if (size_t(needed) >= size)
	{
		// needed leaves out the terminating NUL, so the size must exceed it: 1,024 characters take
		// a 2,048-byte buffer, and 5,000 take 8,192.
		while (size <= size_t(needed))
		{
			size *= 2;
		}
		if (size > kMaximumBufferSize)
		{
			return false;
		}
		text.resize(size);
		va_copy(copy, arguments);
		needed = std::vsnprintf(text.data(), size, format, copy);
		va_end(copy);
		if (needed < 0)
		{
			return false;
		}
	}
	// Cuts off the NUL and the unused rest of the buffer, so that size() is the message length.
	text.resize(size_t(needed));
	return true;
}

bool EndsWithNewline(const char* text)
{
	size_t length = std::strlen(text);
	return length > 0 && text[length - 1] == '\n';
}

std::string LinePrefix(bool isTerminal)
{
	std::string prefix;
	if (isTerminal)
	{
		timespec now{};
		clock_gettime(CLOCK_REALTIME, &now);
		tm local{};
		localtime_r(&now.tv_sec, &local);
		char stamp[64];
		size_t length = std::strftime(stamp, sizeof(stamp), "%b %d %H:%M:%S", &local);
		// Milliseconds are appended where strftime stopped: 42,000,000 ns gives ".042: ".
		std::snprintf(stamp + length, sizeof(stamp) - length, ".%03ld: ", now.tv_nsec / 1000000);
		prefix += stamp;
	}
	const char* name = program_invocation_short_name;
	if (std::strcmp(name, "Orvane Simulator") != 0)
	{
		prefix += name;
		prefix += ": ";
	}
	return prefix;
}

// One journal record per message: inner "\n" become "\r" and a final one goes.
void MakeSingleRecord(std::string& text)
{
	// Trailing newlines have to go before the loop below, which would turn them into "\r" as well.
	// "a\nb\n\n" ends up as "a\rb".
	while (!text.empty() && text.back() == '\n')
	{
		text.pop_back();
	}
	for (char& c : text)
	{
		if (c == '\n')
		{
			c = '\r';
		}
	}
}

// A message's lines stay lines on a terminal, a pipe or a file alike; only a terminal gets
// the time stamp and the count of characters written.
int WriteToStandardOutput(const char* format, va_list arguments)
{
	bool isTerminal = isatty(STDOUT_FILENO) == 1;
	std::string line = LinePrefix(isTerminal);
	std::string text;
	int written = 0;
	if (!FormatMessage(format, arguments, text))
	{
		// Too long or not encodable: print it as it comes.
		std::fwrite(line.data(), 1, line.size(), stdout);
		va_list copy;
		va_copy(copy, arguments);
		written = std::vfprintf(stdout, format, copy);
		va_end(copy);
		// There is no formatted text to inspect here, so the end of the format decides whether a
		// newline is added.
		if (written <= 0 || !EndsWithNewline(format))
		{
			std::fputc('\n', stdout);
		}
		std::fflush(stdout);
		return isTerminal && written > 0 ? written : 0;
	}
	// Counted before the prefix and any added newline: "abc" gives 3.
	written = int(text.size());
	line += text;
	if (text.empty() || text.back() != '\n')
	{
		line += '\n';
	}
	// Prefix, message and newline go out in a single call, which keeps them together when several
	// threads log.
	std::fwrite(line.data(), 1, line.size(), stdout);
	std::fflush(stdout);
	return isTerminal ? written : 0;
}

void WriteToSystemLog(const char* format, va_list arguments)
{
	std::string text;
	if (FormatMessage(format, arguments, text))
	{
		MakeSingleRecord(text);
		// The finished text is passed as an argument, so percent signs in it are not read as
		// conversions.
		syslog(LOG_NOTICE, "%s", text.c_str());
	}
	else
	{
		va_list copy;
		va_copy(copy, arguments);
		vsyslog(LOG_NOTICE, format, copy);
		va_end(copy);
	}
}

} // namespace

int Vyr_LogV(const char* format, va_list arguments)
{
	if (!sEnabled.load() || format == nullptr)
	{
		return 0;
	}
	Vyr_LogOutputMode mode = DecideMode();

	Vyr_LogSink sink;
	void* userData;
	{
		// Both values are copied under one lock so that they belong together. The lock is released
		// before the call, which lets a sink call Vyr_LogSetSink without a deadlock; userData must
		// therefore outlive calls already under way.
		std::lock_guard<std::mutex> lock(sSinkMutex);
		sink = sSink;
		userData = sSinkUserData;
	}
	if (sink != nullptr)
	{
		std::string text;
		// A message that cannot be formatted is dropped here, as a sink takes only finished text.
		if (FormatMessage(format, arguments, text))
		{
			sink(userData, mode, text.c_str());
		}
		return 0;
	}

	if (mode == kVyr_LogOutputSystemLog)
	{
		WriteToSystemLog(format, arguments);
		return 0;
	}
	return WriteToStandardOutput(format, arguments);
}

int Vyr_Log(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	int result = Vyr_LogV(format, arguments);
	va_end(arguments);
	return result;
}

void Vyr_LogEnable()
{
	sEnabled.store(true);
}

void Vyr_LogDisable()
{
	sEnabled.store(false);
}

bool Vyr_LogIsEnabled()
{
	return sEnabled.load();
}

void Vyr_LogSetUseSystemLog(bool useSystemLog)
{
	sUseSystemLog.store(useSystemLog);
}

Vyr_LogOutputMode Vyr_LogGetOutputMode()
{
	return static_cast<Vyr_LogOutputMode>(sMode.load());
}

void Vyr_LogResetOutputMode()
{
	sMode.store(kVyr_LogOutputUndecided);
}

void Vyr_LogSetSink(Vyr_LogSink sink, void* userData)
{
	std::lock_guard<std::mutex> lock(sSinkMutex);
	sSink = sink;
	sSinkUserData = userData;
}
