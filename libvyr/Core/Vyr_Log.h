// The engine log: one printf-style writer for every engine message. It writes to the
// standard output while that is open (time stamp on a terminal, process name always, a
// message's lines as lines), otherwise to the system log (one record per message).
#pragma once

#include <cstdarg>

// Characters of the message when written to a terminal, otherwise 0.
int Vyr_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
int Vyr_LogV(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));

// The process-wide switch; while off the writer writes nothing and returns 0.
void Vyr_LogEnable();
void Vyr_LogDisable();
bool Vyr_LogIsEnabled();

enum Vyr_LogOutputMode
{
	kVyr_LogOutputUndecided = 0,
	kVyr_LogOutputTerminal,
	kVyr_LogOutputSystemLog,
};

// The "useSystemLog" user default, handed over by the preference store at start-up.
// It counts when the output mode is decided, on the first message.
void Vyr_LogSetUseSystemLog(bool useSystemLog);
Vyr_LogOutputMode Vyr_LogGetOutputMode();
// Makes the next message decide the output mode again (for hosts and tests that change
// the environment or the default after start-up).
void Vyr_LogResetOutputMode();

// A sink receives each formatted message in place of its destination, in either mode
// (tests capture the log with it). Null removes it.
typedef void (*Vyr_LogSink)(void* userData, Vyr_LogOutputMode mode, const char* text);
void Vyr_LogSetSink(Vyr_LogSink sink, void* userData);
