// A Lua state made by the engine's Lua context on the Linux platform, with the plug-in
// searchers registered as the host does it, a temporary bundle folder for plug-in
// libraries, and the engine log captured.
#pragma once

#include "linux/Vyr_LinuxPlatform.h"
#include "Core/Vyr_Log.h"
#include "Lua/Vyr_LuaContext.h"
#include "Exported/Vyr_OrvaneIOSLoader.h"
#include "orvane/OrvaneLibrary.h"
#include "Vyr_OrvaneLuaLibrary.h"

#include <gtest/gtest.h>

#include "support/TemporaryFolder.h"

#include <filesystem>
#include <string>

namespace VyrTest
{

class PluginHost
{
public:
	PluginHost()
	{
		std::filesystem::create_directories(PluginsFolder());
		platform.GetDirectories().SetBundleDirectory(bundle);
		platform.GetDirectories().SetDataRoot(bundle + "/data");
		platform.GetDirectories().SetCacheRoot(bundle + "/cache");
		Vyr_LogSetSink(&PluginHost::Capture, this);
		Open();
	}
	~PluginHost()
	{
		Close();
		Vyr_LogSetSink(nullptr, nullptr);
	}

	void Open()
	{
		context = Vyr::LuaContext::New(platform.GetAllocator(), platform, nullptr, nullptr);
		context->Initialize(platform, nullptr);
		L = context->L();
		OrvaneLibraryInitialize(L);
		Orvane::IOSLoader::Register(L, this);
		Orvane::LuaLibrary::InitializeMetatable(L);
		// The engine's print writes to the log, as the start-up chunk makes it.
		Run("print = orvanebaselib.print");
	}
	void Close()
	{
		Vyr::LuaContext::Delete(context);
		context = nullptr;
		L = nullptr;
	}

	std::string PluginsFolder() const { return bundle + "/orvane-plugins"; }

	// Runs a chunk; the empty text on success, else the error message.
	std::string Run(const std::string& chunk)
	{
		int top = lua_gettop(L);
		std::string error;
		if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0)
		{
			const char* text = lua_tostring(L, -1);
			error = text ? text : "(no message)";
		}
		lua_settop(L, top);
		return error;
	}

	static void Capture(void* self, Vyr_LogOutputMode, const char* text) { static_cast<PluginHost*>(self)->log += text; }

private:
	TemporaryFolder fBundleFolder{"vyr-plugins"};

public:
	std::string bundle = fBundleFolder.Path();
	Vyr::LinuxPlatform platform;
	Vyr::LuaContext* context = nullptr;
	lua_State* L = nullptr;
	std::string log;
};

} // namespace VyrTest
