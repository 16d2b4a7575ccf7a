// The windowed host on SDL's offscreen video: the overlay hears input before the engine
// and may keep it, and it draws over the engine's frame without disturbing its state.
// Also the window's sizing and context-version rules.

#include "../LinuxHostGame.h"

#include "linux/SDL/Vyr_OverlayTexture.h"
#include "linux/SDL/Vyr_SDLHost.h"
#include "linux/SDL/Vyr_SDLWindow.h"
#include "linux/SDL/Vyr_SDLWindowSurface.h"
#include "linux/SDL/Vyr_UIWindowOverlay.h"
#include "linux/SDL/Vyr_WindowOverlay.h"
#include "linux/Vyr_LinuxEngineView.h"
#include "Display/Scene/Vyr_Display.h"
#include "Renderer/GL/Vyr_GLRenderer.h"

#include <GLES2/gl2.h>

#include "Host.h"
#include "Views.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace Vyr;
using Lines = std::vector<std::string>;

namespace
{

TEST(SDLWindowTest, TheWindowFitsTheScreenAndNeedsES2)
{
	int width = 0;
	int height = 0;
	SDLWindow::FitToScreen(320, 480, 1920, 1080, width, height);
	EXPECT_EQ(width, 320);
	EXPECT_EQ(height, 480);
	SDLWindow::FitToScreen(1080, 1920, 1920, 1080, width, height);
	EXPECT_EQ(height, 972);
	EXPECT_EQ(width, 546);
	SDLWindow::FitToScreen(640, 960, 0, 0, width, height);
	EXPECT_EQ(width, 640);
	EXPECT_EQ(SDLWindow::ParseESMajorVersion("OpenGL ES 3.2 Mesa 22.3.6"), 3);
	EXPECT_EQ(SDLWindow::ParseESMajorVersion("OpenGL ES 2.0"), 2);
	EXPECT_EQ(SDLWindow::ParseESMajorVersion("OpenGL ES-CM 1.1"), 0);
	EXPECT_EQ(SDLWindow::ParseESMajorVersion("4.6 (Core Profile) Mesa"), 0);
	EXPECT_EQ(SDLWindow::ParseESMajorVersion(nullptr), 0);
}

class TestOverlay : public MWindowOverlay
{
public:
	bool HandleEvent(const SDL_Event& event) override { return consume && event.type == SDL_MOUSEBUTTONDOWN; }
	bool NeedsRedraw() const override { return redraw; }
	void Draw(int width, int height) override
	{
		// What the engine drew, then what the overlay draws over it.
		glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, under);
		if (paint)
		{
			texture.Draw(width, height);
		}
		glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, over);
		++draws;
		if (onDraw)
		{
			onDraw();
		}
	}

	bool consume = false;
	bool redraw = true;
	bool paint = false;
	OverlayTexture texture;
	unsigned char under[4] = {};
	unsigned char over[4] = {};
	int draws = 0;
	std::function<void()> onDraw;
};

Renderer* MakeRenderer(Vyr_Allocator* allocator, const char*, void*)
{
	return new GLRenderer(allocator);
}

// One window for the process, never closed: Mesa leaks blocks when its display goes.
SDLWindow* SharedWindow(std::string& error)
{
	static std::string sError;
	static SDLWindow* sWindow = [&]() -> SDLWindow*
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 1);
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		{
			sError = std::string("no offscreen video: ") + SDL_GetError();
			return nullptr;
		}
		return SDLWindow::Create("host test", 64, 96, sError).release();
	}();
	error = sError;
	return sWindow;
}

class SDLHostTest : public testing::Test
{
protected:
	void SetUp() override
	{
		std::string error;
		fWindow = SharedWindow(error);
		if (!fWindow)
		{
			GTEST_SKIP() << error;
		}
		fWindow->MakeCurrent();
		fGame = std::make_unique<VyrTest::LinuxHostGame>();
		fGame->platform.SetWindowSurfaceFactory(
			[this]
			{
				fSurface = new SDLWindowSurface(*fWindow, 1);
				if (fPresentsOffThread)
				{
					fSurface->SetReplaysOffThread(true);
					fPresenting = fSurface->SetPresentsOffThread(true);
				}
				return fSurface;
			});
		fGame->beforeLoad = [](Runtime& runtime)
		{ runtime.GetDisplay().SetRendererFactory(&MakeRenderer); };
		fGame->Start();
		ASSERT_NE(fSurface, nullptr);
		fView = std::make_unique<LinuxEngineView>(*fGame->runtime, fGame->platform);
		fHost = std::make_unique<SDLHost>(*fWindow, *fSurface, fGame->pacer, *fView);
		// The launch frame is shown before the loop runs, as the player does.
		fHost->Present();
		fHost->SetOverlay(&fOverlay);
		fGame->Heard();
	}
	void TearDown() override
	{
		fHost.reset();
		fView.reset();
		fGame.reset();
	}

	static SDL_Event MouseDown(int x, int y)
	{
		SDL_Event event{};
		event.type = SDL_MOUSEBUTTONDOWN;
		event.button.button = SDL_BUTTON_LEFT;
		event.button.clicks = 1;
		event.button.x = x;
		event.button.y = y;
		return event;
	}

	SDLWindow* fWindow = nullptr;
	SDLWindowSurface* fSurface = nullptr;
	bool fPresentsOffThread = false;
	bool fPresenting = false;
	std::unique_ptr<VyrTest::LinuxHostGame> fGame;
	std::unique_ptr<LinuxEngineView> fView;
	std::unique_ptr<SDLHost> fHost;
	TestOverlay fOverlay;
};

TEST_F(SDLHostTest, TheOverlayHearsInputFirstAndMayKeepIt)
{
	fOverlay.consume = true;
	EXPECT_TRUE(fHost->HandleEvent(MouseDown(10, 20)));
	EXPECT_TRUE(fGame->Heard().empty());
	fOverlay.consume = false;
	fHost->HandleEvent(MouseDown(10, 20));
	// The 64x96 window shows the 320x480 content five times smaller.
	EXPECT_EQ(fGame->Heard(), (Lines{"touch began 50,100 from 50,100"}));
	SDL_Event quit{};
	quit.type = SDL_QUIT;
	EXPECT_FALSE(fHost->HandleEvent(quit));
	// Closing the window ends the loop even while another window (the one a presenting
	// context draws beside) keeps SDL from sending a quit; other windows' closes do not.
	SDL_Event close{};
	close.type = SDL_WINDOWEVENT;
	close.window.event = SDL_WINDOWEVENT_CLOSE;
	close.window.windowID = fWindow->GetId() + 1;
	EXPECT_TRUE(fHost->HandleEvent(close));
	close.window.windowID = fWindow->GetId();
	EXPECT_FALSE(fHost->HandleEvent(close));
}

TEST_F(SDLHostTest, ContentPointsBecomeWindowPoints)
{
	float x = 50;
	float y = 100;
	fView->ContentToWindowPoint(x, y);
	EXPECT_FLOAT_EQ(x, 10);
	EXPECT_FLOAT_EQ(y, 20);
}

TEST_F(SDLHostTest, TheOverlayDrawsOverTheEnginesFrameAndLeavesItsStateAlone)
{
	const uint8_t red[4] = {255, 0, 0, 255};
	fOverlay.texture.Upload(red, 1, 1);
	fOverlay.paint = true;
	fHost->Run(1);
	ASSERT_EQ(fOverlay.draws, 1);
	// The stage clears to opaque black.
	EXPECT_EQ(fOverlay.under[0], 0);
	EXPECT_EQ(fOverlay.under[3], 255);
	EXPECT_EQ(fOverlay.over[0], 255);
	EXPECT_EQ(fOverlay.over[1], 0);
	fOverlay.paint = false;
	fHost->Run(2);
	ASSERT_EQ(fOverlay.draws, 2);
	EXPECT_EQ(fOverlay.over[0], 0);
	EXPECT_EQ(fOverlay.over[3], 255);
	EXPECT_EQ(fHost->GetFrameCount(), 2);
}

// Frames are presented late (when the next one submits its GL work, or when the loop
// ends or waits), yet each drawn frame is shown once, in order, under the overlay.
void PresentsEachFrameOnceAndInOrder(VyrTest::LinuxHostGame& game, SDLHost& host, TestOverlay& overlay)
{
	lua_State* L = game.runtime->L();
	ASSERT_EQ(luaL_dostring(L, R"(
		local rect = display.newRect(160, 240, 320, 480)
		local colors = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } }
		local k = 0
		local function paint()
			k = k + 1
			rect:setFillColor(unpack(colors[k]))
			if k == 3 then
				Runtime:removeEventListener("enterFrame", paint)
			end
		end
		Runtime:addEventListener("enterFrame", paint)
	)"),
		0)
		<< lua_tostring(L, -1);
	std::vector<std::vector<int>> shown;
	overlay.onDraw = [&]
	{ shown.push_back({overlay.under[0], overlay.under[1], overlay.under[2]}); };
	host.Run(3);
	EXPECT_EQ(shown, (std::vector<std::vector<int>>{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
	// A frame that draws nothing presents nothing again.
	overlay.redraw = false;
	host.Run(5);
	EXPECT_EQ(shown.size(), 3u);
	overlay.onDraw = nullptr;
}

TEST_F(SDLHostTest, EachFrameIsPresentedOnceAndInOrder)
{
	PresentsEachFrameOnceAndInOrder(*fGame, *fHost, fOverlay);
}

// The same with every frame replayed on the GL thread while the next one runs its script.
TEST_F(SDLHostTest, FramesReplayedOffThreadArePresentedOnceAndInOrder)
{
	fSurface->SetReplaysOffThread(true);
	PresentsEachFrameOnceAndInOrder(*fGame, *fHost, fOverlay);
	fSurface->Acquire();
	fSurface->SetReplaysOffThread(false);
}

class SDLPresenterTest : public SDLHostTest
{
protected:
	SDLPresenterTest() { fPresentsOffThread = true; }
};

// Drawn into textures in turn and shown from the presenter's own thread and context: the
// same frames in the same order, and the window shows the last one.
TEST_F(SDLPresenterTest, FramesShownByThePresenterArePresentedOnceAndInOrder)
{
	ASSERT_TRUE(fPresenting);
	PresentsEachFrameOnceAndInOrder(*fGame, *fHost, fOverlay);
	lua_State* L = fGame->runtime->L();
	ASSERT_EQ(luaL_dostring(L, "display.newRect(160, 240, 320, 480):setFillColor(1, 1, 0)"), 0) << lua_tostring(L, -1);
	fHost->Run(6);
	fSurface->SetPresentsOffThread(false);
	EXPECT_FALSE(fSurface->PresentsOffThread());
	int width = 0;
	int height = 0;
	fWindow->GetPixelSize(width, height);
	std::vector<unsigned char> pixels = fWindow->ReadPixels(width, height);
	size_t middle = (size_t(height / 2) * size_t(width) + size_t(width / 2)) * 4;
	EXPECT_EQ((std::vector<int>{pixels[middle], pixels[middle + 1], pixels[middle + 2]}),
		(std::vector<int>{255, 255, 0}));
}

SDL_Event MouseEvent(Uint32 type, int x, int y)
{
	SDL_Event event{};
	event.type = type;
	if (type == SDL_MOUSEMOTION)
	{
		event.motion.x = x;
		event.motion.y = y;
	}
	else
	{
		event.button.button = SDL_BUTTON_LEFT;
		event.button.clicks = 1;
		event.button.x = x;
		event.button.y = y;
	}
	return event;
}

// The UI kit over the game: a green page with a blue button in its top third; a second
// overlay above it reads what the kit drew.
TEST_F(SDLHostTest, TheUIKitDrawsOverTheGameAndTakesItsInputWhileShown)
{
	// Shared, as the kit keeps its state: the first shared control block of the link has type information.
	auto tapCount = std::make_shared<int>(0);
	int& taps = *tapCount;
	UI::Host kit(
		[&]
		{
			return UI::VStack(UI::StackOptions{{}, 0.0},
				UI::Button([tapCount]
					{ ++*tapCount; },
					UI::Fill(UI::Color::rgb(0, 0, 1)).frame(64.0, 32.0)),
				UI::Spacer())
				.frame(64.0, 96.0)
				.background(UI::Color::rgb(0, 1, 0));
		});
	bool shown = true;
	UIWindowOverlay overlay(kit, fWindow->Get(), [&]
		{ return shown; });
	fHost->SetOverlay(&overlay);
	fHost->AddOverlay(&fOverlay);
	fHost->Run(1);
	ASSERT_EQ(fOverlay.draws, 1);
	EXPECT_TRUE(overlay.IsShown());
	// The middle row of the window is the page's green.
	EXPECT_EQ(fOverlay.under[0], 0);
	EXPECT_EQ(fOverlay.under[1], 255);
	EXPECT_EQ(fOverlay.under[2], 0);

	EXPECT_TRUE(fHost->HandleEvent(MouseEvent(SDL_MOUSEBUTTONDOWN, 20, 10)));
	EXPECT_TRUE(fHost->HandleEvent(MouseEvent(SDL_MOUSEBUTTONUP, 20, 10)));
	EXPECT_EQ(taps, 1);
	EXPECT_TRUE(fGame->Heard().empty()) << "the game hears nothing while the kit is shown";
	SDL_Event text{};
	text.type = SDL_TEXTINPUT;
	std::snprintf(text.text.text, sizeof(text.text.text), "hi");
	EXPECT_TRUE(fHost->HandleEvent(text));

	// Hidden, the kit draws nothing, and the game hears the window again.
	shown = false;
	EXPECT_TRUE(overlay.NeedsRedraw());
	fHost->Run(2);
	EXPECT_FALSE(overlay.IsShown());
	EXPECT_EQ(fOverlay.under[1], 0);
	fHost->HandleEvent(MouseEvent(SDL_MOUSEBUTTONDOWN, 20, 10));
	EXPECT_EQ(fGame->Heard(), (Lines{"touch began 100,50 from 100,50"}));
	// The press began in the game: it ends there although the kit came up meanwhile.
	shown = true;
	fHost->HandleEvent(MouseEvent(SDL_MOUSEMOTION, 21, 10));
	fHost->HandleEvent(MouseEvent(SDL_MOUSEBUTTONUP, 21, 10));
	const Lines rest = fGame->Heard();
	ASSERT_FALSE(rest.empty());
	EXPECT_EQ(rest.back(), "tap 1 105,50");
	EXPECT_EQ(taps, 1);
	fHost->SetOverlay(nullptr);
}

TEST_F(SDLHostTest, TheKitsPagesTurnUnderTheMouseAndUnderAFinger)
{
	auto page = std::make_shared<int>(0);
	UI::Host kit(
		[page]
		{
			std::vector<UI::View> pages;
			for (int i = 0; i < 3; ++i)
			{
				pages.push_back(UI::Fill(UI::Color::rgb(i == 0, i == 1, i == 2)));
			}
			return UI::PagedScrollView(UI::Binding<int>([page]
										   { return *page; },
										   [page](int value)
										   { *page = value; }),
				std::move(pages))
				.frame(64.0, 96.0);
		});
	UIWindowOverlay overlay(kit, fWindow->Get(), []
		{ return true; });
	fHost->SetOverlay(&overlay);
	fHost->Run(1);
	UI::setAnimationsEnabled(false);
	// SDL hands a finger on as mouse events from its touch device, beside the finger events.
	const auto swipe = [&](bool finger)
	{
		const int xs[] = {50, 30, 10};
		for (int i = 0; i < 4; ++i)
		{
			const Uint32 type = i == 0 ? SDL_MOUSEBUTTONDOWN : i == 3 ? SDL_MOUSEBUTTONUP
																	  : SDL_MOUSEMOTION;
			SDL_Event event = MouseEvent(type, xs[std::min(i, 2)], 40);
			if (finger)
			{
				(type == SDL_MOUSEMOTION ? event.motion.which : event.button.which) = SDL_TOUCH_MOUSEID;
				SDL_Event touch{};
				touch.type = i == 0 ? SDL_FINGERDOWN : i == 3 ? SDL_FINGERUP
															  : SDL_FINGERMOTION;
				touch.tfinger.x = xs[std::min(i, 2)] / 64.0f;
				touch.tfinger.y = 40 / 96.0f;
				EXPECT_TRUE(fHost->HandleEvent(touch));
			}
			EXPECT_TRUE(fHost->HandleEvent(event));
		}
		kit.update();
	};
	swipe(false);
	EXPECT_EQ(*page, 1) << "a drag of the mouse to the left turns a page";
	swipe(true);
	EXPECT_EQ(*page, 2) << "and so does a finger";
	EXPECT_TRUE(fGame->Heard().empty()) << "the game hears neither";
	UI::setAnimationsEnabled(true);
	fHost->SetOverlay(nullptr);
}

} // namespace
