/*
 * Checks where log messages go and in what form they arrive. Some tests install Collect as the
 * sink and inspect the mode and text of each message; the pipe and terminal tests redirect
 * standard output and read the bytes that come through. The output mode is shared state that stays
 * undecided until the first message, so the fixture resets it around each test, along with the
 * enabled flag, the system log default and the "_" variable.
 */
#include "Core/Vyr_Log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <cctype>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// One message as the sink received it. The text is copied, so an entry does not depend on how long
// the sink's pointer stays valid.
struct Entry
{
	Vyr_LogOutputMode mode;
	std::string text;
};

void Collect(void* userData, Vyr_LogOutputMode mode, const char* text)
{
	// The user data must be a vector of Entry that outlives every message logged while this sink
	// is installed.
	static_cast<std::vector<Entry>*>(userData)->push_back({mode, text});
}

// Starts each test as if launched from a shell, with no "useSystemLog" default.
class LogTest : public testing::Test
{
protected:
	void SetUp() override
	{
		const char* launcher = std::getenv("_");
		// Kept apart from the text, so that TearDown can tell an unset variable from an empty one.
		// The text is copied because setenv may invalidate the pointer from getenv.
		fHadLauncher = launcher != nullptr;
		fLauncher = launcher != nullptr ? launcher : "";
		setenv("_", "/bin/sh", 1);
		Vyr_LogSetUseSystemLog(false);
		Vyr_LogResetOutputMode();
		Vyr_LogEnable();
	}

	void TearDown() override
	{
		Vyr_LogSetSink(nullptr, nullptr);
		Vyr_LogSetUseSystemLog(false);
		Vyr_LogEnable();
		if (fHadLauncher)
		{
			setenv("_", fLauncher.c_str(), 1);
		}
		else
		{
			unsetenv("_");
		}
		// Comes after the environment is restored, so the next message decides its mode under the
		// restored conditions.
		Vyr_LogResetOutputMode();
	}

	// Runs log with standard output sent to a pipe and returns what it wrote.
	template <typename Log>
	static std::string CaptureThroughPipe(Log log, int* result = nullptr)
	{
		// Text still buffered from before would otherwise end up in the pipe.
		fflush(stdout);
		int saved = dup(STDOUT_FILENO);
		int ends[2];
		EXPECT_EQ(pipe(ends), 0);
		dup2(ends[1], STDOUT_FILENO);
		// Descriptor 1 is now the only write end. With a second one open, the reader would never
		// see the end of the data.
		close(ends[1]);
		std::string output;
		// Reading runs alongside log, because a pipe holds a limited amount and a long message
		// could block the writer.
		std::thread reader([&]
			{
			char buffer[4096];
			ssize_t count;
			while ((count = read(ends[0], buffer, sizeof(buffer))) > 0)
			{
				output.append(buffer, size_t(count));
			} });
		int written = log();
		fflush(stdout);
		// This closes the last write end and so ends the reader's loop. It must follow the flush,
		// which still belongs in the pipe, and precede the join, which would otherwise wait
		// forever.
		dup2(saved, STDOUT_FILENO);
		close(saved);
		reader.join();
		close(ends[0]);
		if (result != nullptr)
		{
			*result = written;
		}
		return output;
	}

	static std::string Prefix() { return std::string(program_invocation_short_name) + ": "; }

	bool fHadLauncher = false;
	std::string fLauncher;
};

// Launchers, IDEs and other programs start processes without "_": the log still reaches
// their standard output. Only the user default, or a closed output, sends it to the journal.
TEST_F(LogTest, OutputModeFollowsTheStandardOutputAndTheDefault)
{
	struct Case
	{
		const char* launcher;
		bool useSystemLog;
		bool closedOutput;
		Vyr_LogOutputMode expected;
	};
	for (Case c : {Case{"/bin/sh", false, false, kVyr_LogOutputTerminal},
			 Case{nullptr, false, false, kVyr_LogOutputTerminal},
			 Case{"/usr/bin/open", false, false, kVyr_LogOutputTerminal},
			 Case{"/bin/sh", true, false, kVyr_LogOutputSystemLog},
			 Case{nullptr, false, true, kVyr_LogOutputSystemLog}})
	{
		if (c.launcher != nullptr)
		{
			setenv("_", c.launcher, 1);
		}
		else
		{
			unsetenv("_");
		}
		Vyr_LogSetUseSystemLog(c.useSystemLog);
		Vyr_LogResetOutputMode();
		std::vector<Entry> entries;
		Vyr_LogSetSink(Collect, &entries);
		// Neither setting the default nor installing a sink decides the mode; only a message does.
		EXPECT_EQ(Vyr_LogGetOutputMode(), kVyr_LogOutputUndecided);
		fflush(stdout);
		// The duplicate keeps the real output open while descriptor 1 is closed, so it can be put
		// back before the checks report anything.
		int saved = c.closedOutput ? dup(STDOUT_FILENO) : -1;
		if (c.closedOutput)
		{
			close(STDOUT_FILENO);
		}
		Vyr_Log("message %d", 1);
		if (c.closedOutput)
		{
			dup2(saved, STDOUT_FILENO);
			close(saved);
		}
		ASSERT_EQ(entries.size(), 1u);
		EXPECT_EQ(entries[0].mode, c.expected) << (c.launcher ? c.launcher : "no launcher") << c.closedOutput;
		// The sink gets the bare message, without process name, time stamp or added newline.
		EXPECT_EQ(entries[0].text, "message 1");
	}
}

TEST_F(LogTest, ModeIsDecidedOnceByTheFirstMessage)
{
	std::vector<Entry> entries;
	Vyr_LogSetSink(Collect, &entries);
	Vyr_Log("first");
	Vyr_LogSetUseSystemLog(true);
	Vyr_Log("second");
	ASSERT_EQ(entries.size(), 2u);
	// A changed default has no effect after the first message until the mode is reset.
	EXPECT_EQ(entries[1].mode, kVyr_LogOutputTerminal);
}

TEST_F(LogTest, DisabledLogWritesNothing)
{
	std::vector<Entry> entries;
	Vyr_LogSetSink(Collect, &entries);
	Vyr_LogDisable();
	EXPECT_FALSE(Vyr_LogIsEnabled());
	EXPECT_EQ(Vyr_Log("hidden"), 0);
	EXPECT_TRUE(entries.empty());
	Vyr_LogEnable();
	Vyr_Log("shown");
	// The message logged while disabled was dropped, not held back, so only "shown" arrives.
	EXPECT_EQ(entries.size(), 1u);
}

TEST_F(LogTest, LongMessagesAreFormattedWhole)
{
	std::vector<Entry> entries;
	Vyr_LogSetSink(Collect, &entries);
	std::string big(5000, 'x');
	Vyr_Log("<%s>", big.c_str());
	ASSERT_EQ(entries.size(), 1u);
	EXPECT_EQ(entries[0].text, "<" + big + ">");
}

// A traceback piped into a pager or a file reads as lines, each ending in "\n", never
// as lines joined by carriage returns that a terminal draws over one another.
TEST_F(LogTest, PipeGetsTheLinesOfEachMessage)
{
	struct Case
	{
		const char* text;
		const char* lines;
	};
	// A newline is added only where the message does not end in one: "a\nb" gains one, "a\nb\n"
	// stays as it is, and an empty message becomes a lone newline. The process name stands once
	// per message, not on every line.
	for (Case c : {Case{"a\nb", "a\nb\n"}, Case{"a\nb\n", "a\nb\n"}, Case{"plain", "plain\n"}, Case{"", "\n"},
			 Case{"\n\n", "\n\n"}})
	{
		int result = -1;
		std::string output = CaptureThroughPipe([&]
			{ return Vyr_Log("%s", c.text); },
			&result);
		EXPECT_EQ(output, Prefix() + c.lines) << c.text;
		EXPECT_EQ(output.find('\r'), std::string::npos) << c.text;
		// Through a pipe the result is 0, while a terminal yields the message length, as the
		// terminal test shows.
		EXPECT_EQ(result, 0);
	}
	std::string formatted = CaptureThroughPipe([]
		{ return Vyr_Log("n=%d\nnext\n", 42); });
	EXPECT_EQ(formatted, Prefix() + "n=42\nnext\n");

	// The message exceeds 6000 characters, so it takes more than one read of the 4096-byte buffer
	// to collect.
	std::string big(3000, 'y');
	std::string long_output = CaptureThroughPipe([&]
		{ return Vyr_Log("%s\n%s", big.c_str(), big.c_str()); });
	EXPECT_EQ(long_output, Prefix() + big + "\n" + big + "\n");
}

TEST_F(LogTest, TerminalGetsTimeStampAndNoSecondNewline)
{
	int master = -1;
	int slave = -1;
	ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
	termios raw{};
	tcgetattr(slave, &raw);
	// Without raw mode the terminal would turn each "\n" into "\r\n", and the comparisons below
	// would fail.
	cfmakeraw(&raw);
	tcsetattr(slave, TCSANOW, &raw);

	fflush(stdout);
	int saved = dup(STDOUT_FILENO);
	dup2(slave, STDOUT_FILENO);
	int withNewline = Vyr_Log("ends %s\n", "here");
	int withoutNewline = Vyr_Log("no end");
	fflush(stdout);
	dup2(saved, STDOUT_FILENO);
	close(saved);
	close(slave);

	std::string output;
	char buffer[512];
	// Non-blocking reads let the loop end once the buffered output is taken, instead of waiting
	// for more.
	fcntl(master, F_SETFL, O_NONBLOCK);
	ssize_t count;
	while ((count = read(master, buffer, sizeof(buffer))) > 0)
	{
		output.append(buffer, size_t(count));
	}
	close(master);

	EXPECT_EQ(withNewline, int(std::string("ends here\n").size()));
	// The result counts only the message's own characters, here 6, leaving out the stamp, the
	// process name and the newline that was added.
	EXPECT_EQ(withoutNewline, int(std::string("no end").size()));
	// Each line: "MMM dd HH:mm:ss.SSS: " then the process name and the message.
	std::vector<std::string> lines;
	// Each piece keeps its newline, so the comparison below also covers how the line ends.
	for (size_t start = 0, end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
	{
		lines.push_back(output.substr(start, end - start + 1));
	}
	ASSERT_EQ(lines.size(), 2u) << output;
	const std::string messages[2] = {"ends here\n", "no end\n"};
	for (int i = 0; i < 2; ++i)
	{
		const std::string& text = lines[i];
		ASSERT_GT(text.size(), 21u) << text;
		std::string stamp = text.substr(0, 21);
		EXPECT_TRUE(std::isupper(stamp[0]) && std::islower(stamp[1]) && std::islower(stamp[2])) << stamp;
		// These are the digit positions in the stamp: day at 4 and 5, hours at 7 and 8, minutes at
		// 10 and 11, seconds at 13 and 14, milliseconds from 16 to 18. The separator at 19 and 20
		// completes the 21 characters.
		for (int digit : {4, 5, 7, 8, 10, 11, 13, 14, 16, 17, 18})
		{
			EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(stamp[digit]))) << stamp;
		}
		EXPECT_EQ(stamp.substr(19), ": ") << stamp;
		EXPECT_EQ(text.substr(21), Prefix() + messages[i]);
	}
}

} // namespace
