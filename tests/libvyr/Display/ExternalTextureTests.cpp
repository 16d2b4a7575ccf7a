// Plug-in textures end to end through a script's Lua state: the push and its errors, the
// texture object's keys, the plug-in's context, teardown and finalization.
#include "DisplayFixture.h"

#include "Display/Paint/Vyr_TextureFactory.h"
#include "Display/Lua/Vyr_TextureResourceAdapter.h"
#include "Display/Paint/Vyr_TextureResourceExternal.h"
#include "orvane/OrvaneRenderer.h"
#include "Renderer/Vyr_Texture.h"

#include <cstdio>
#include <vector>

namespace
{

// What a plug-in would keep behind its context: the pixels and a tally of the calls.
struct FakePlugin
{
	// Width and height differ so that swapping them would show.
	unsigned width = 2;
	unsigned height = 3;
	int format = 3;
	bool givesPixels = true;
	// 64 bytes are more than the largest read these tests expect: 2 by 3 pixels at 4 bytes each,
	// which is 24.
	std::vector<unsigned char> pixels = std::vector<unsigned char>(64, 0x7F);
	int bitmapCalls = 0;
	int releaseCalls = 0;
	int finalizeCalls = 0;
	int fieldCalls = 0;
	std::string lastField;
	// The Lua state of the runtime, looked at while finalize runs.
	std::function<bool()> luaIsOpen;
	bool finalizedWhileLuaOpen = false;

	static FakePlugin& Of(void* context) { return *static_cast<FakePlugin*>(context); }
	static unsigned Width(void* context) { return Of(context).width; }
	static unsigned Height(void* context) { return Of(context).height; }
	static const void* Bitmap(void* context)
	{
		FakePlugin& plugin = Of(context);
		// The call is counted before the answer is chosen, so a null answer counts as well.
		++plugin.bitmapCalls;
		return plugin.givesPixels ? plugin.pixels.data() : nullptr;
	}
	static void ReleaseBitmap(void* context) { ++Of(context).releaseCalls; }
	static int Format(void* context) { return Of(context).format; }
	static void Finalize(void* context)
	{
		FakePlugin& plugin = Of(context);
		++plugin.finalizeCalls;
		// The empty check comes first because calling an empty std::function throws. Without a
		// probe the flag simply stays false.
		plugin.finalizedWhileLuaOpen = plugin.luaIsOpen && plugin.luaIsOpen();
	}
	// "sparkle" is 42; "miscount" claims three values and pushes one; anything else is unknown.
	static int Field(lua_State* L, const char* key, void* context)
	{
		FakePlugin& plugin = Of(context);
		++plugin.fieldCalls;
		// Copied into a string of its own, since the key may belong to Lua and be gone when the
		// test looks at it.
		plugin.lastField = key;
		if (std::string(key) == "sparkle")
		{
			lua_pushinteger(L, 42);
			return 1;
		}
		if (std::string(key) == "miscount")
		{
			lua_pushstring(L, "only one");
			return 3;
		}
		return 0;
	}

	OrvaneExternalTextureCallbacks Callbacks() const
	{
		OrvaneExternalTextureCallbacks callbacks = {};
		// The push checks this size and raises an error when it does not fit, so it has to be
		// filled in before the record is used.
		callbacks.size = sizeof(callbacks);
		callbacks.width = &Width;
		callbacks.height = &Height;
		callbacks.bitmap = &Bitmap;
		callbacks.releaseBitmap = &ReleaseBitmap;
		callbacks.format = &Format;
		callbacks.finalize = &Finalize;
		callbacks.field = &Field;
		return callbacks;
	}
};

// Carries the arguments into the Lua closure and the answer back out. The closure holds only a
// bare pointer to it, so the record must live until the protected call returns.
struct PushCall
{
	const OrvaneExternalTextureCallbacks* callbacks;
	void* context;
	int answer;
};

int PushFromLua(lua_State* L)
{
	auto* call = static_cast<PushCall*>(lua_touserdata(L, lua_upvalueindex(1)));
	// An error raised here jumps out before the assignment, so the answer keeps the value the
	// caller gave it. Otherwise the answer, 0 or 1, also serves as the number of results returned
	// to Lua.
	call->answer = OrvaneExternalPushTexture(L, call->callbacks, call->context);
	return call->answer;
}

// The user data as a light userdata; nil when there is none.
int GetUserDataFromLua(lua_State* L)
{
	void* userData = OrvaneExternalGetUserData(L);
	if (userData)
	{
		lua_pushlightuserdata(L, userData);
	}
	else
	{
		lua_pushnil(L);
	}
	return 1;
}

class ExternalTextureTest : public ::testing::Test
{
protected:
	ExternalTextureTest()
	{
		// Finalize may run inside the runtime's destructor, while the runtime still answers.
		Vyr::Runtime* runtime = game->runtime.get();
		// The raw runtime pointer is captured instead of going through the game member, because
		// resetting a unique_ptr clears it before the destructor runs, and finalize may be called
		// within that destructor.
		plugin.luaIsOpen = [runtime]
		{ return runtime->L() != nullptr; };
		lua_pushcfunction(L(), &GetUserDataFromLua);
		lua_setglobal(L(), "userDataOf");
	}

	lua_State* L() const { return game->L(); }
	Vyr::TextureFactory& factory() const { return game->display().GetTextureFactory(); }

	// Pushes a texture of the callbacks from a Lua function, as a plug-in's library does;
	// the object becomes the global "tex". Answers the Lua error, empty when none.
	std::string Push(const OrvaneExternalTextureCallbacks* callbacks, int* answer = nullptr)
	{
		// Starting at -1 keeps a push that raised an error apart from one that answered 0.
		PushCall call = {callbacks, &plugin, -1};
		lua_pushlightuserdata(L(), &call);
		lua_pushcclosure(L(), &PushFromLua, 1);
		std::string error;
		// Exactly one result is asked for, so a push that answers 0 yields nil. Success and
		// failure both leave one value on the stack, and the setglobal below removes it either
		// way.
		if (lua_pcall(L(), 0, 1, 0) != 0)
		{
			error = lua_tostring(L(), -1);
		}
		lua_setglobal(L(), error.empty() ? "tex" : "pushError");
		if (answer)
		{
			*answer = call.answer;
		}
		return error;
	}

	std::string Push()
	{
		// This record is gone once Push returns while the texture is used long after, so the tests
		// rely on the push not keeping its address.
		OrvaneExternalTextureCallbacks callbacks = plugin.Callbacks();
		return Push(&callbacks);
	}

	// Answers the error text, or an empty string on success, so a test can compare the result with
	// "". Chunks given to it should return no values, because the success path pops nothing.
	std::string Run(const char* code)
	{
		std::string error;
		if (luaL_dostring(L(), code) != 0)
		{
			error = lua_tostring(L(), -1);
			lua_pop(L(), 1);
		}
		return error;
	}

	// Needs an accepted push first: the field is read outside a protected call, so indexing a nil
	// "tex" would end in Lua's panic handler. A filename that is not a string gives an empty name.
	std::string Name()
	{
		lua_getglobal(L(), "tex");
		lua_getfield(L(), -1, "filename");
		std::string name = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "";
		lua_pop(L(), 2);
		return name;
	}

	Vyr::TextureResourceExternal* Resource()
	{
		Vyr::SharedPtr<Vyr::TextureResource> found = factory().Find(Name());
		// The shared pointer ends with this method, so the result owns nothing and is good only
		// while something else keeps the resource. The cast is unchecked and holds because "tex"
		// was pushed as an external texture.
		return static_cast<Vyr::TextureResourceExternal*>(found.Get());
	}

	// The plug-in's tally outlives the runtime, whose teardown still calls it.
	FakePlugin plugin;
	// Declared after the plug-in because members are destroyed in reverse order. Swapping the two
	// would let teardown call into a tally that is already destroyed.
	std::unique_ptr<VyrTest::DisplayGame> game = std::make_unique<VyrTest::DisplayGame>("");
};

unsigned NumberOf(const std::string& name)
{
	unsigned number = 0;
	EXPECT_EQ(1, std::sscanf(name.c_str(), "orvane://exTex_%u", &number)) << name;
	return number;
}

TEST_F(ExternalTextureTest, AcceptedPushesAreNumberedInTurnAndRejectedOnesTakeNoNumber)
{
	int answer = -1;
	ASSERT_EQ(Push(nullptr, &answer), "");
	EXPECT_EQ(answer, 0);
	ASSERT_EQ(Push(), "");
	std::string first = Name();
	ASSERT_EQ(first.rfind("orvane://exTex_", 0), 0u) << first;

	OrvaneExternalTextureCallbacks bad = plugin.Callbacks();
	// The rejected push sits between two accepted ones, so if it used up a number the two names
	// would differ by 2 instead of 1.
	bad.size = 63;
	EXPECT_NE(Push(&bad), "");
	ASSERT_EQ(Push(), "");
	std::string second = Name();
	EXPECT_EQ(NumberOf(second), NumberOf(first) + 1);
	// The second push replaced the global "tex", yet the first texture must still be found under
	// its own name.
	EXPECT_TRUE(factory().Find(first).IsValid());
	EXPECT_TRUE(factory().Find(second).IsValid());
	EXPECT_EQ(Run("assert(tex.type == 'external', tex.type)"), "");
}

TEST_F(ExternalTextureTest, ABadRecordRaisesItsErrorInLua)
{
	const char* kSize = "TextureResourceExternal - invalid binary version for callback structure; size value isn't valid";
	const char* kRequired = "TextureResourceExternal - bitmap, width and height callbacks are required";
	struct Case
	{
		const char* what;
		void (*spoil)(OrvaneExternalTextureCallbacks&);
		const char* message;
	};
	const Case cases[] = {
		{"size 63", [](OrvaneExternalTextureCallbacks& c)
			{ c.size = 63; },
			kSize},
		{"size 0", [](OrvaneExternalTextureCallbacks& c)
			{ c.size = 0; },
			kSize},
		{"no bitmap", [](OrvaneExternalTextureCallbacks& c)
			{ c.bitmap = nullptr; },
			kRequired},
		{"no width", [](OrvaneExternalTextureCallbacks& c)
			{ c.width = nullptr; },
			kRequired},
		{"no height", [](OrvaneExternalTextureCallbacks& c)
			{ c.height = nullptr; },
			kRequired},
	};
	for (const Case& c : cases)
	{
		// Each case starts from a complete record and spoils one field, so the message can only
		// come from that field.
		OrvaneExternalTextureCallbacks callbacks = plugin.Callbacks();
		c.spoil(callbacks);
		std::string error = Push(&callbacks);
		// The text is searched for instead of compared whole, which leaves room for anything Lua
		// puts around the message.
		EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
	}
	// The optional callbacks may be missing.
	OrvaneExternalTextureCallbacks bare = plugin.Callbacks();
	bare.releaseBitmap = nullptr;
	bare.format = nullptr;
	bare.finalize = nullptr;
	bare.field = nullptr;
	EXPECT_EQ(Push(&bare), "");
	EXPECT_EQ(Run("assert(tex.width == 2 and tex.sparkle == nil)"), "");
}

TEST_F(ExternalTextureTest, WithoutARuntimeNothingIsPushedOrRaised)
{
	lua_State* plain = luaL_newstate();
	OrvaneExternalTextureCallbacks callbacks = plugin.Callbacks();
	EXPECT_EQ(OrvaneExternalPushTexture(plain, &callbacks, &plugin), 0);
	// This size would raise an error if a runtime were present. Here the answer must be 0 without
	// an error, since nothing protects the call and a raised error would abort the test program.
	callbacks.size = 1;
	EXPECT_EQ(OrvaneExternalPushTexture(plain, &callbacks, &plugin), 0);
	EXPECT_EQ(OrvaneExternalPushTexture(nullptr, &callbacks, &plugin), 0);
	EXPECT_EQ(lua_gettop(plain), 0);
	EXPECT_EQ(OrvaneExternalGetUserData(plain), nullptr);
	EXPECT_EQ(OrvaneExternalGetUserData(nullptr), nullptr);
	lua_close(plain);
}

TEST_F(ExternalTextureTest, TextureObjectAsksThePluginForItsSizeAndUnknownKeys)
{
	ASSERT_EQ(Push(), "");
	EXPECT_EQ(Run("assert(tex.width == 2 and tex.height == 3, tex.width .. 'x' .. tex.height)"), "");
	// Above 2147483647, the largest signed 32-bit value. Passed through a signed int it would
	// reach Lua as -294967296.
	plugin.width = 4000000000u;
	EXPECT_EQ(Run("assert(tex.width == 4000000000, 'unsigned: ' .. tex.width)"), "");

	EXPECT_EQ(Run("assert(tex.sparkle == 42)"), "");
	EXPECT_EQ(plugin.lastField, "sparkle");
	EXPECT_EQ(Run("assert(tex.nothing == nil)"), "");
	// The callback claims three values but pushes one; the key must still read as the value that
	// was really pushed.
	EXPECT_EQ(Run("assert(tex.miscount == 'only one')"), "");
	int asked = plugin.fieldCalls;
	EXPECT_EQ(Run("assert(tex.type == 'external' and tex.filename:find('exTex_'))"), "");
	EXPECT_EQ(plugin.fieldCalls, asked) << "keys the engine knows never reach the plug-in";
}

TEST_F(ExternalTextureTest, InvalidateDrawsAgainAndFetchesThePixelsAnew)
{
	ASSERT_EQ(Push(), "");
	Vyr::Texture* texture = Resource()->GetTexture();
	// Creating the texture in the first frame keeps that work out of the update counts taken
	// later. The second frame then shows that the scene has settled.
	game->renderer().QueueCreate(texture);
	game->RenderFrame();
	ASSERT_EQ(game->RenderFrame(), 0) << "nothing changed";
	// A frame updates the renderer's own uniforms too.
	int before = game->renderer().GetGPULog().fUpdated;
	// Redrawing the display without touching the texture gives the baseline number of updates for
	// a frame.
	game->display().Invalidate();
	ASSERT_GT(game->RenderFrame(), 0);
	int perFrame = game->renderer().GetGPULog().fUpdated - before;

	before = game->renderer().GetGPULog().fUpdated;
	EXPECT_EQ(Run("tex:invalidate()"), "");
	EXPECT_GT(game->RenderFrame(), 0);
	// The one update above the baseline is the texture's. If a plain redraw makes 3 updates, this
	// frame must make 4.
	EXPECT_EQ(game->renderer().GetGPULog().fUpdated - before, perFrame + 1);

	std::string error;
	EXPECT_NE((error = Run("tex.invalidate(42)")).find("invalidate: expected the texture object"), std::string::npos)
		<< error;
}

TEST_F(ExternalTextureTest, TextureReadsThePluginsPixelsAndFormat)
{
	ASSERT_EQ(Push(), "");
	Vyr::Texture* texture = Resource()->GetTexture();
	EXPECT_EQ(texture->GetWidth(), 2u);
	EXPECT_EQ(texture->GetHeight(), 3u);
	// The sizes follow from 2 by 3, or 6, pixels: 6 bytes at one byte each, 18 at three and 24 at
	// four. Formats the engine does not know, such as 7 and -1, are read as RGBA.
	const struct
	{
		int plugin;
		Vyr::TextureFormat texture;
		unsigned bytes;
	} formats[] = {
		{0, Vyr::kTextureFormatRGBA, 24},
		{1, Vyr::kTextureFormatAlpha, 6},
		{2, Vyr::kTextureFormatRGB, 18},
		{3, Vyr::kTextureFormatRGBA, 24},
		{7, Vyr::kTextureFormatRGBA, 24},
		{-1, Vyr::kTextureFormatRGBA, 24},
	};
	for (const auto& f : formats)
	{
		// Changed long after the push, so the texture has to ask the plug-in each time instead of
		// remembering its first answer.
		plugin.format = f.plugin;
		EXPECT_EQ(texture->GetFormat(), f.texture) << f.plugin;
		EXPECT_EQ(texture->GetSizeInBytes(), f.bytes) << f.plugin;
	}
	// The pointers are equal, so the texture hands out the plug-in's own memory and not a copy.
	EXPECT_EQ(texture->GetData(), plugin.pixels.data());
	texture->ReleaseData();
	EXPECT_EQ(plugin.releaseCalls, 1);
	// Shows the log holds no such line yet, so the single one counted below comes from the null
	// bitmap.
	EXPECT_EQ(game->CountLogLines("received null pointer"), 0);

	plugin.givesPixels = false;
	EXPECT_EQ(texture->GetData(), nullptr);
	EXPECT_EQ(game->CountLogLines("ERROR: TextureResourceExternal - received null pointer for bitmap data"), 1);
}

TEST_F(ExternalTextureTest, UserDataIsAnsweredOnlyForPluginTextures)
{
	ASSERT_EQ(Push(), "");
	EXPECT_EQ(Run("external = userDataOf(tex)"), "");

	// A texture object of another kind, even one that claims kind 3.
	struct Impostor : Vyr::TextureResource
	{
		Impostor(Vyr::TextureFactory& factory) :
			TextureResource(factory, nullptr, nullptr, kTextureResourceExternal)
		{
		}
		// The plain adapter makes "type" read as external although this is no plug-in texture.
		// User data must therefore not be given out on the strength of the kind alone.
		const Vyr::MLuaUserdataAdapter& GetAdapter() const override { return Vyr::TextureResourceAdapter::Constant(); }
	} impostor(factory());
	impostor.PushProxy(L());
	lua_setglobal(L(), "other");
	ASSERT_EQ(Run("assert(other.type == 'external')"), "");

	// Besides the two texture objects this tries a number, a table, nil, a string and a userdata
	// of a foreign type. Each must answer null without raising an error.
	const struct
	{
		const char* value;
		void* expected;
	} cases[] = {
		{"tex", &plugin},
		{"other", nullptr},
		{"42", nullptr},
		{"{}", nullptr},
		{"nil", nullptr},
		{"'tex'", nullptr},
		{"io.stdout", nullptr},
	};
	for (const auto& c : cases)
	{
		std::string code = std::string("result = userDataOf(") + c.value + ")";
		ASSERT_EQ(Run(code.c_str()), "") << c.value;
		lua_getglobal(L(), "result");
		EXPECT_EQ(lua_touserdata(L(), -1), c.expected) << c.value;
		lua_pop(L(), 1);
	}

	EXPECT_EQ(Run("tex:releaseSelf(); released = userDataOf(tex)"), "");
	lua_getglobal(L(), "released");
	EXPECT_EQ(lua_touserdata(L(), -1), nullptr) << "a released texture object refers to nothing";
	lua_pop(L(), 1);
}

TEST_F(ExternalTextureTest, ReleaseSelfLetsTheTextureGoAndFinalizesThePluginOnce)
{
	ASSERT_EQ(Push(), "");
	std::string name = Name();
	EXPECT_EQ(Run("tex:releaseSelf(); assert(tex.type == nil)"), "");
	EXPECT_FALSE(factory().Find(name).IsValid());
	EXPECT_EQ(plugin.finalizeCalls, 1);
	// Teardown and shutdown each get a chance to finalize again, and the count must stay at 1
	// through both.
	game->display().TeardownExternalTextures();
	game.reset();
	EXPECT_EQ(plugin.finalizeCalls, 1);
}

TEST_F(ExternalTextureTest, TeardownFinalizesWhileLuaIsOpenAndTheTextureNoLongerCallsThePlugin)
{
	ASSERT_EQ(Push(), "");
	// Fetched before teardown and used after it: the resource object is still there, but it has
	// let go of the plug-in.
	Vyr::TextureResourceExternal* resource = Resource();
	game->display().TeardownExternalTextures();
	EXPECT_EQ(plugin.finalizeCalls, 1);
	EXPECT_TRUE(plugin.finalizedWhileLuaOpen);
	int bitmapCalls = plugin.bitmapCalls;
	EXPECT_EQ(resource->GetTexture()->GetData(), nullptr);
	EXPECT_EQ(plugin.bitmapCalls, bitmapCalls);
	// The script's object stays usable too. It answers with empty values instead of raising an
	// error.
	EXPECT_EQ(Run("assert(tex.width == 0 and tex.sparkle == nil and userDataOf(tex) == nil)"), "");
	game->display().TeardownExternalTextures();
	game.reset();
	EXPECT_EQ(plugin.finalizeCalls, 1);
}

TEST_F(ExternalTextureTest, ShuttingTheRuntimeDownFinalizesEveryLiveTextureOnceBeforeLuaCloses)
{
	FakePlugin second;
	second.luaIsOpen = plugin.luaIsOpen;
	ASSERT_EQ(Push(), "");
	OrvaneExternalTextureCallbacks callbacks = second.Callbacks();
	ASSERT_EQ(OrvaneExternalPushTexture(L(), &callbacks, &second), 1);
	// No Lua variable holds the second texture after this pop, yet it must be finalized exactly
	// once like the first.
	lua_pop(L(), 1);
	// The reset has to happen inside the test, because the local second plug-in would be gone by
	// the time the fixture destroyed the game.
	game.reset();
	EXPECT_EQ(plugin.finalizeCalls, 1);
	EXPECT_EQ(second.finalizeCalls, 1);
	EXPECT_TRUE(plugin.finalizedWhileLuaOpen);
	EXPECT_TRUE(second.finalizedWhileLuaOpen);
}

} // namespace
