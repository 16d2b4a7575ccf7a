// A game whose scripts make extension display objects through Lua functions of the test
// ("pushCircle", … one per kind) with the method list or stream reference the test sets,
// the callbacks being those of the C test plug-in.
#pragma once

#include "../Display/DisplayFixture.h"
#include "ObjectsTestPlugin.h"

#include "Display/Lua/Vyr_DisplayObjectLua.h"
#include "Display/Objects/Vyr_DisplayObject.h"

#include "lauxlib.h"
#include "lua.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace VyrTest
{

// A method list of the test plug-in's callbacks, linked in the order given.
class MethodList
{
public:
	MethodList(std::initializer_list<uint16_t> ids) :
		fNodes(ids.size())
	{
		size_t i = 0;
		for (uint16_t id : ids)
		{
			ObjectsTestFillNode(&fNodes[i++], id);
		}
		for (i = 0; i + 1 < fNodes.size(); ++i)
		{
			fNodes[i].next = &fNodes[i + 1];
		}
	}
	const OrvaneObjectsMethod* List() const { return fNodes.empty() ? nullptr : fNodes.data(); }
	// The first node of id.
	OrvaneObjectsMethod& operator[](uint16_t id)
	{
		for (OrvaneObjectsMethod& node : fNodes)
		{
			if (node.methodId == id)
			{
				return node;
			}
		}
		return fNodes.front();
	}

private:
	std::vector<OrvaneObjectsMethod> fNodes;
};

using PushFunction = int (*)(lua_State* L, void* userData, const OrvaneObjectsStream* stream);

class ObjectsGame
{
public:
	explicit ObjectsGame(Screen screen = Screen(), Vyr::Display::RendererFactory factory = &DisplayGame::MakeRecordingRenderer,
		const std::string& config = "application = { content = { width = 320, height = 480 } }") :
		game(config, screen, factory)
	{
		ObjectsTestReset();
		sCurrent = this;
		static const struct
		{
			const char* name;
			lua_CFunction function;
		} kPushes[] = {
			{"pushCircle", &Call<OrvaneObjectsPushCircle>},
			{"pushContainer", &Call<OrvaneObjectsPushContainer>},
			{"pushEmbossedText", &Call<OrvaneObjectsPushEmbossedText>},
			{"pushEmitter", &Call<OrvaneObjectsPushEmitter>},
			{"pushGroup", &Call<OrvaneObjectsPushGroup>},
			{"pushImage", &Call<OrvaneObjectsPushImage>},
			{"pushImageRect", &Call<OrvaneObjectsPushImageRect>},
			{"pushLine", &Call<OrvaneObjectsPushLine>},
			{"pushMesh", &Call<OrvaneObjectsPushMesh>},
			{"pushPolygon", &Call<OrvaneObjectsPushPolygon>},
			{"pushRect", &Call<OrvaneObjectsPushRect>},
			{"pushRoundedRect", &Call<OrvaneObjectsPushRoundedRect>},
			{"pushSnapshot", &Call<OrvaneObjectsPushSnapshot>},
			{"pushSprite", &Call<OrvaneObjectsPushSprite>},
			{"pushText", &Call<OrvaneObjectsPushText>},
		};
		for (const auto& push : kPushes)
		{
			lua_register(L(), push.name, push.function);
		}
	}
	~ObjectsGame() { sCurrent = nullptr; }

	lua_State* L() const { return game.L(); }
	// Creations use the list from now on.
	void Use(const MethodList& list)
	{
		stream.list = list.List();
		stream.isReference = 0;
	}
	void UseReference(int reference)
	{
		stream.reference = reference;
		stream.isReference = 1;
	}
	std::string Run(const std::string& chunk) const { return game.Run(chunk.c_str()); }
	// The display object behind the global's table.
	Vyr::DisplayObject* Object(const char* global) const
	{
		lua_getglobal(L(), global);
		Vyr::DisplayObject* object = Vyr::LuaDisplayObjectProxyVTable::ToDisplayObjectOrNull(L(), -1);
		lua_pop(L(), 1);
		return object;
	}
	// The trace since the last call.
	std::string Trace()
	{
		std::string trace = gObjectsTrace;
		gObjectsTrace[0] = '\0';
		return trace;
	}
	bool Logged(const std::string& part) const { return game.CountLogLines(part) > 0; }

	DisplayGame game;
	OrvaneObjectsStream stream = {};
	void* userData = &userData;
	// The result of the last push and the stack size it left.
	int lastResult = -1;
	int lastTop = -1;

private:
	template <PushFunction Push>
	static int Call(lua_State* L)
	{
		ObjectsGame& self = *sCurrent;
		self.lastResult = Push(L, self.userData, &self.stream);
		self.lastTop = lua_gettop(L);
		return self.lastResult;
	}

	static inline ObjectsGame* sCurrent = nullptr;
};

} // namespace VyrTest
