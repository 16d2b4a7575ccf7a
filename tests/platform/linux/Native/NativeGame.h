// A game on the Linux platform for the native library's tests: Lua run in its state, the
// engine log captured, and a recorder of native-view events in the global "events".
#pragma once

#include "../LinuxHostGame.h"
#include "Core/Vyr_Log.h"

#include <string>
#include <vector>

namespace VyrTest
{

class NativeGame
{
public:
	static constexpr const char* kRecorder = R"(
events = {}
function record(e)
	local line = e.name
	for _, key in ipairs({ "phase", "type", "url", "startPosition", "numDeleted", "newCharacters", "oldText",
		"text", "errorCode", "isError", "markerId", "latitude", "longitude", "request", "city", "completed", "index", "action" }) do
		if e[key] ~= nil then line = line .. " " .. key .. "=" .. tostring(e[key]) end
	end
	events[#events + 1] = line
end
)";

	explicit NativeGame(const std::string& main = "", int width = 320, int height = 480) :
		game(kRecorder + main)
	{
		game.SetWindowSize(width, height);
		Vyr_LogEnable();
		Vyr_LogSetSink(&NativeGame::Sink, this);
		game.Start();
	}
	~NativeGame() { Vyr_LogSetSink(nullptr, nullptr); }

	lua_State* L() const { return game.runtime->L(); }
	void Frame() { (*game.runtime)(); }

	// Runs the chunk; its first result as text ("nil" for none), or the error.
	std::string Run(const std::string& chunk)
	{
		lua_State* L = this->L();
		const int top = lua_gettop(L);
		if (luaL_dostring(L, chunk.c_str()) != 0)
		{
			std::string error = std::string("error: ") + lua_tostring(L, -1);
			lua_settop(L, top);
			return error;
		}
		std::string result = "nil";
		if (lua_gettop(L) > top)
		{
			lua_getglobal(L, "tostring");
			lua_pushvalue(L, top + 1);
			lua_call(L, 1, 1);
			result = lua_tostring(L, -1);
		}
		lua_settop(L, top);
		return result;
	}

	// The events recorded since the last call.
	std::vector<std::string> Events()
	{
		std::vector<std::string> lines;
		lua_State* L = this->L();
		lua_getglobal(L, "events");
		for (int i = 1; i <= int(lua_objlen(L, -1)); ++i)
		{
			lua_rawgeti(L, -1, i);
			lines.push_back(lua_tostring(L, -1));
			lua_pop(L, 1);
		}
		lua_pop(L, 1);
		luaL_dostring(L, "events = {}");
		return lines;
	}

	bool Logged(const std::string& text) const
	{
		for (const std::string& line : fLog)
		{
			if (line.find(text) != std::string::npos)
			{
				return true;
			}
		}
		return false;
	}
	void ClearLog() { fLog.clear(); }
	const std::vector<std::string>& Log() const { return fLog; }

	LinuxHostGame game;

private:
	static void Sink(void* userData, Vyr_LogOutputMode, const char* text)
	{
		static_cast<NativeGame*>(userData)->fLog.push_back(text);
	}

	std::vector<std::string> fLog;
};

using Lines = std::vector<std::string>;

} // namespace VyrTest
