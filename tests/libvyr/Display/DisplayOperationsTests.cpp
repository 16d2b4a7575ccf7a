// The display's defaults, the platform layer's operations (blit, size checks, orientation
// notices), image file names with suffixes and the constructors kept for plug-ins.

#include "DisplayFixture.h"

#include "Display/Scene/Vyr_DisplayDefaults.h"
#include "Display/Scene/Vyr_GLRenderingStream.h"
#include "Renderer/Vyr_ProgramHeader.h"
#include "Display/Shader/Vyr_ShaderFactory.h"
#include "Renderer/Vyr_TimeTransform.h"

#include <cmath>
#include <fstream>
#include <string>

namespace
{

// Wraps bare Lua fields, written without outer braces, into the text of a configuration. The
// fields are pasted in unchanged, so they have to be valid inside a Lua table.
std::string Content(const std::string& fields)
{
	return "application = { content = { " + fields + " } }";
}

// The folder the game's files are read from.
std::string GameFolder(VyrTest::DisplayGame& game)
{
	Vyr::String path(game.allocator());
	game.platform->PathForFile("main.lua", Vyr::MPlatform::kResourceDirectory, 0, path);
	// A std::string must not be built from a null pointer, so a path that was not found becomes
	// empty text. Without a slash, rfind gives npos and substr returns the whole text.
	std::string text = path.GetString() ? path.GetString() : "";
	return text.substr(0, text.rfind('/'));
}

// Reads a fresh object first, then sets values inside and outside their ranges to show which are
// clamped, which are ignored and which are kept as given.
TEST(DisplayDefaults, StartValuesAndTheirLimits)
{
	Vyr::DisplayDefaults defaults;
	EXPECT_EQ(0xFF000000u, defaults.GetBackgroundColor()) << "opaque black";
	EXPECT_EQ(0xFFFFFFFFu, defaults.GetFillColor());
	EXPECT_EQ(0xFFFFFFFFu, defaults.GetStrokeColor());
	EXPECT_EQ(0xFFFFFFFFu, defaults.GetLineColor());
	EXPECT_TRUE(defaults.ShouldPreloadTextures());
	EXPECT_TRUE(defaults.IsAnchorClamped());
	EXPECT_TRUE(defaults.IsExternalTextureRetina());
	EXPECT_TRUE(defaults.IsNativeTextFieldFontSizeScaled());
	EXPECT_FALSE(defaults.IsShaderCompilerVerbose());
	EXPECT_FALSE(defaults.IsDepthEnabled());

	// Clamped anchors end up in [0, 1]: -1 becomes 0 and 3 becomes 1. NaN has to become 0, and
	// since NaN compares unequal to itself, the exact comparison would fail if it were stored.
	const struct
	{
		float given, expected;
	} anchors[] = {{0.25f, 0.25f}, {-1.0f, 0.0f}, {3.0f, 1.0f}, {NAN, 0.0f}};
	for (const auto& c : anchors)
	{
		defaults.SetAnchorX(c.given);
		EXPECT_EQ(c.expected, defaults.GetAnchorX()) << c.given;
	}
	defaults.SetAnchorClamped(false);
	defaults.SetAnchorY(3.0f);
	EXPECT_EQ(3.0f, defaults.GetAnchorY()) << "unclamped anchors keep their value";

	// The three calls belong together: 0.25 is taken, then 1.5 and -0.5 leave it in place, so 0.25
	// is read back rather than the nearest limit.
	defaults.SetDepthClearValue(0.25f);
	defaults.SetDepthClearValue(1.5f);
	defaults.SetDepthClearValue(-0.5f);
	defaults.SetDepthComponentClearValue(2.0f);
	EXPECT_EQ(0.25f, defaults.GetExtraClearOptions().fDepthClearValue) << "values outside [0, 1] are ignored";
	EXPECT_EQ(1.0f, defaults.GetDepthComponentClearValue());
	defaults.SetEnableStencil(true);
	defaults.SetStencilClearValue(7);
	EXPECT_TRUE(defaults.GetExtraClearOptions().fClearStencil);
	EXPECT_EQ(7u, defaults.GetExtraClearOptions().fStencilClearValue);
}

TEST(DisplayDefaults, TimeTransformResetsAndFollowsPrecision)
{
	Vyr::DisplayDefaults defaults;
	// This object and lowPrecision below serve as references. Equal compares the contents of two
	// transforms, so the defaults need not return the same object.
	Vyr::TimeTransform highPrecision;
	highPrecision.SetDefault(true);
	EXPECT_TRUE(Vyr::TimeTransform::Equal(&highPrecision, defaults.GetTimeTransform()));

	defaults.SetHighPrecisionTime(false);
	Vyr::TimeTransform lowPrecision;
	lowPrecision.SetDefault(false);
	EXPECT_TRUE(Vyr::TimeTransform::Equal(&lowPrecision, defaults.GetTimeTransform()))
		<< "the default follows the fragment precision";

	// A transform built without SetDefault has no function, and passing it is how a caller chooses
	// to have none. That differs from passing null, which goes back to the default.
	Vyr::TimeTransform none;
	defaults.SetTimeTransform(&none);
	EXPECT_FALSE(defaults.GetTimeTransform()->HasFunc()) << "\"none\" keeps a transform without a function";
	defaults.SetHighPrecisionTime(true);
	EXPECT_FALSE(defaults.GetTimeTransform()->HasFunc()) << "a chosen transform stays";
	// The high precision default comes back, although precision was raised while a chosen
	// transform was in place. The precision is therefore remembered even when it does not change
	// the transform.
	defaults.SetTimeTransform(nullptr);
	EXPECT_TRUE(Vyr::TimeTransform::Equal(&highPrecision, defaults.GetTimeTransform())) << "null restores the default";
}

// A screen of 1280 x 1920 over content of 320 x 480 gives a scale of 4. That reaches both
// thresholds, 1.5 and 3.0, so the choice depends on which files exist.
TEST(DisplayOperations, ImageFilenameFallsBackToTheNextSuffixWhoseFileExists)
{
	VyrTest::Screen screen;
	screen.width = 1280;
	screen.height = 1920;
	VyrTest::DisplayGame game(Content("width = 320, height = 480, imageSuffix = { ['@2x'] = 1.5, ['@4x'] = 3.0 }"), screen);
	std::string folder = GameFolder(game);
	std::string out;
	EXPECT_FALSE(game.display().GetImageFilename("ball.png", Vyr::MPlatform::kResourceDirectory, out))
		<< "no suffixed file exists";

	// The temporary stream is destroyed at the end of the statement, which closes the file, so the
	// lookup on the next line finds it.
	std::ofstream(folder + "/ball@2x.png") << "x";
	EXPECT_TRUE(game.display().GetImageFilename("ball.png", Vyr::MPlatform::kResourceDirectory, out));
	EXPECT_EQ("ball@2x.png", out) << "@4x is missing, so the next lower suffix serves";

	std::ofstream(folder + "/ball@4x.png") << "x";
	EXPECT_TRUE(game.display().GetImageFilename("ball.png", Vyr::MPlatform::kResourceDirectory, out));
	EXPECT_EQ("ball@4x.png", out);

	EXPECT_FALSE(game.display().GetImageFilename("noextension", Vyr::MPlatform::kResourceDirectory, out))
		<< "a name without a dot takes no suffix";

	VyrTest::DisplayGame unscaled(Content("width = 320, height = 480, imageSuffix = { ['@2x'] = 1.5 }"));
	// The suffixed file exists for this game too, so a missing file cannot be the reason for the
	// refusal.
	std::ofstream(GameFolder(unscaled) + "/ball@2x.png") << "x";
	EXPECT_FALSE(unscaled.display().GetImageFilename("ball.png", Vyr::MPlatform::kResourceDirectory, out))
		<< "a content scale of 1 never takes a suffix";
}

TEST(DisplayOperations, SuffixGoesBeforeTheLastDot)
{
	VyrTest::Screen screen;
	screen.width = 640;
	screen.height = 960;
	// 640 / 320 gives a scale of 2, which is above the threshold of 1.5, so @2x applies.
	VyrTest::DisplayGame game(Content("width = 320, height = 480, imageSuffix = { ['@2x'] = 1.5 }"), screen);
	std::ofstream(GameFolder(game) + "/tiles.v2@2x.png") << "x";
	std::string out;
	ASSERT_TRUE(game.display().GetImageFilename("tiles.v2.png", Vyr::MPlatform::kResourceDirectory, out));
	EXPECT_EQ("tiles.v2@2x.png", out);
}

int NewThing(lua_State* L)
{
	lua_pushlightuserdata(L, lua_touserdata(L, lua_upvalueindex(1)));
	return 1;
}

int Other(lua_State*)
{
	return 0;
}

TEST(DisplayOperations, ConstructorsKeepOnlyTheNewFunctionsOnce)
{
	VyrTest::DisplayGame game("");
	lua_State* L = game.L();
	// The height of the stack is kept to check that StoreConstructors is balanced, and to drop the
	// pushed values at the end.
	int top = lua_gettop(L);
	// The display library stored its constructors when it opened; later lists are ignored.
	int context = 0;
	// The list holds a name that starts with new, one that does not, and one that is shorter than
	// the prefix. The null pair ends it, as luaL_Reg lists require.
	const luaL_Reg functions[] = {{"newThing", NewThing}, {"other", Other}, {"ne", Other}, {nullptr, nullptr}};
	game.display().StoreConstructors(L, functions, &context);
	EXPECT_EQ(top, lua_gettop(L)) << "the stack is left as it was";

	ASSERT_TRUE(game.display().PushConstructors(L));
	// Each lua_getfield pushes one more value, so the constructor table moves from -1 to -2 and
	// then to -3 in these lookups.
	lua_getfield(L, -1, "getCurrentStage");
	EXPECT_TRUE(lua_isnil(L, -1)) << "only functions named new...";
	lua_getfield(L, -2, "newThing");
	EXPECT_TRUE(lua_isnil(L, -1)) << "the table is made once";
	lua_getfield(L, -3, "newGroup");
	ASSERT_TRUE(lua_isfunction(L, -1));
	// lua_getupvalue returns null when there is no such upvalue. Otherwise it pushes the value,
	// which the next checks read at -1.
	ASSERT_NE(nullptr, lua_getupvalue(L, -1, 1));
	ASSERT_EQ(LUA_TLIGHTUSERDATA, lua_type(L, -1));
	// The light userdata points to a cell that holds the display's pointer, not to the display
	// itself, hence the extra dereference.
	EXPECT_EQ(&game.display(), *static_cast<Vyr::Display**>(lua_touserdata(L, -1)))
		<< "the library's box of the display travels as the first upvalue";
	lua_settop(L, top);
}

TEST(DisplayOperations, BlitDrawsAnUnchangedSceneAgain)
{
	VyrTest::DisplayGame game(Content("width = 320, height = 480"));
	ASSERT_GT(game.RenderFrame(), 0);
	EXPECT_EQ(0, game.RenderFrame()) << "an unchanged frame draws nothing";
	// The counts of both command buffers are added, so the check does not depend on which of them
	// a blit executes.
	int before = game.renderer().Front().GetExecuteCount() + game.renderer().Back().GetExecuteCount();
	game.display().Blit();
	int after = game.renderer().Front().GetExecuteCount() + game.renderer().Back().GetExecuteCount();
	EXPECT_GT(after, before) << "a blit renders at once";
}

TEST(DisplayOperations, ResettingGPUResourcesRebuildsTheWholeStage)
{
	VyrTest::DisplayGame game(Content("width = 320, height = 480"));
	ASSERT_GT(game.RenderFrame(), 0);
	EXPECT_EQ(0, game.RenderFrame());
	game.display().ResetGPUResources();
	EXPECT_TRUE(game.stage().HasPendingWork());
	EXPECT_GT(game.RenderFrame(), 0) << "the next frame is drawn anew";
}

TEST(DisplayOperations, WindowSizeChecksAndRestarts)
{
	VyrTest::DisplayGame game(Content("width = 320, height = 480, scale = 'letterbox'"));
	EXPECT_FALSE(game.display().HasWindowSizeChanged());
	EXPECT_EQ(320, game.display().ScaledWidth());
	EXPECT_EQ(480, game.display().DeviceHeight());
	EXPECT_EQ(320.0f, game.display().GetDefaultWindowWidth());

	// The new content size is half the old one in both directions, and the getters report it as
	// soon as the call returns.
	game.display().SetContentSizeAndRestart(160, 240);
	EXPECT_EQ(160, game.display().ContentWidth());
	EXPECT_EQ(1, game.display().GetCurrentOrientation());

	EXPECT_EQ(0, game.display().GetMaxTextureSize()) << "the recording renderer has no GL context";
	bool canScale = true;
	EXPECT_FALSE(game.display().HasFramebufferBlit(&canScale));

	ASSERT_GT(game.RenderFrame(), 0);
	// The frame that draws nothing shows that the scene is settled, so the drawing after the
	// notice is due to the notice.
	EXPECT_EQ(0, game.RenderFrame());
	game.display().SetOrientationWithFlag(3, true);
	EXPECT_GT(game.RenderFrame(), 0) << "an orientation notice draws the scene again";
}

TEST(DisplayOperations, ShaderPrecisionOfConfigReachesTheEffectFactory)
{
	using Vyr::ProgramHeader;
	// A single string sets the precision of the types checked here, while a table sets them by
	// name and skips unknown keys. Where a setting is not understood, the expected value is read
	// from a fresh ProgramHeader, so the test does not repeat the header's own defaults.
	const struct
	{
		const char* setting;
		ProgramHeader::_Precision defaultPrecision, position, color;
	} cases[] = {
		{"'highp'", ProgramHeader::kHigh, ProgramHeader::kHigh, ProgramHeader::kHigh},
		{"{ P_POSITION = 'lowp', P_COLOR = 'highp', P_BOGUS = 'lowp', P_UV = 'huge' }",
			ProgramHeader().GetPrecision(ProgramHeader::kDefault), ProgramHeader::kLow, ProgramHeader::kHigh},
		{"'nonsense'", ProgramHeader().GetPrecision(ProgramHeader::kDefault),
			ProgramHeader().GetPrecision(ProgramHeader::kPosition), ProgramHeader().GetPrecision(ProgramHeader::kColor)},
	};
	for (const auto& c : cases)
	{
		// The setting is part of the configuration a game starts with, so each case needs a game
		// of its own.
		VyrTest::DisplayGame game(Content(std::string("width = 320, height = 480, shaderPrecision = ") + c.setting));
		Vyr::ShaderFactory* factory = game.display().GetShaderFactory();
		ASSERT_NE(nullptr, factory);
		const ProgramHeader& header = factory->GetProgramHeader();
		EXPECT_EQ(c.defaultPrecision, header.GetPrecision(ProgramHeader::kDefault)) << c.setting;
		EXPECT_EQ(c.position, header.GetPrecision(ProgramHeader::kPosition)) << c.setting;
		EXPECT_EQ(c.color, header.GetPrecision(ProgramHeader::kColor)) << c.setting;
	}
	// The cases above have no column for P_UV, so its unknown precision name is checked here.
	VyrTest::DisplayGame game(Content("width = 320, height = 480, shaderPrecision = { P_UV = 'huge' }"));
	EXPECT_EQ(ProgramHeader().GetPrecision(ProgramHeader::kUV),
		game.display().GetShaderFactory()->GetProgramHeader().GetPrecision(ProgramHeader::kUV))
		<< "an unknown precision name leaves its type alone";
}

} // namespace
