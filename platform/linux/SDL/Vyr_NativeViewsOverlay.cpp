/*
 * Routes the window's SDL events to whatever lies over the game, and repaints that layer into one
 * texture when it changes. HandleEvent offers an event to the presented video player first, then
 * to the web pages, then to text objects and plug-in views; a true result keeps the event from the
 * game. Focus and pointer capture live in the platform's LinuxNativeViews, so a press decides
 * where later keys, text and moves go. NeedsRedraw and Draw compare the same two counters, the
 * views' generation and a video serial, with those of the last painted frame.
 */
#include "linux/SDL/Vyr_NativeViewsOverlay.h"

#include "Display/Lua/Vyr_NativeObjectLua.h"
#include "linux/Native/Vyr_LinuxNativeObject.h"
#include "linux/Native/Vyr_LinuxNativeViews.h"
#include "linux/Native/Vyr_LinuxTextObject.h"
#include "linux/Native/Vyr_NativeViewsPainter.h"
#include "linux/Video/Vyr_LinuxVideoObject.h"
#include "linux/Video/Vyr_LinuxVideoPlayer.h"
#include "linux/Vyr_HIDKeyNames.h"
#include "linux/Vyr_LinuxPlatform.h"

#include <SDL.h>

namespace Vyr
{

namespace
{

// The proxy table's address serves as the type tag: comparing it is what makes the cast to
// LinuxTextObject in HandleEvent valid.
bool IsText(const LinuxDisplayObject& object)
{
	const LuaProxyVTable& table = object.GetProxyVTable();
	return &table == &LuaNativeObjectProxyVTable::TextField() || &table == &LuaNativeObjectProxyVTable::TextBox();
}

// What the views show changes with their generation and with every new video picture.
unsigned VideoSerial(const LinuxPlatform& platform)
{
	// The sum is only tested for being different from the last one, so its size means nothing and
	// unsigned wrap-around needs no care.
	unsigned serial = 0;
	for (const LinuxDisplayObject* view : const_cast<LinuxPlatform&>(platform).GetNativeViews().GetViews())
	{
		if (&view->GetProxyVTable() == &LuaNativeObjectProxyVTable::Video())
		{
			serial += static_cast<const LinuxVideoObject*>(view)->GetFrameSerial();
		}
	}
	if (const LinuxVideoPlayer* player = platform.GetLinuxVideoPlayer())
	{
		// The player adds its buffer's size and address and whether it is up, so showing or
		// dismissing it with the same picture still moves the serial by one.
		serial += unsigned(player->GetFrame().size()) + (player->IsPresented() ? 1u : 0u);
		serial += unsigned(reinterpret_cast<uintptr_t>(player->GetFrame().data()));
	}
	return serial;
}

} // namespace

NativeViewsOverlay::NativeViewsOverlay(LinuxPlatform& platform) :
	fPlatform(platform)
{
}

bool NativeViewsOverlay::HandleEvent(const SDL_Event& event)
{
	LinuxNativeViews& views = fPlatform.GetNativeViews();
	LinuxVideoPlayer* player = fPlatform.GetLinuxVideoPlayer();
	if (player && player->IsPresented())
	{
		if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)
		{
			player->Dismiss();
		}
		// The player covers the game: it takes the window's input while it is up.
		return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONDOWN ||
			event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEMOTION || event.type == SDL_TEXTINPUT;
	}
	// Pages come before the other views. A press outside them clears the web focus there and
	// returns false, so the same press goes on to the switch below.
	if (HandleWebEvent(event))
	{
		return true;
	}
	switch (event.type)
	{
	case SDL_MOUSEBUTTONDOWN:
	{
		const float x = float(event.button.x) * fPixelsPerPoint;
		const float y = float(event.button.y) * fPixelsPerPoint;
		const auto& all = views.GetViews();
		// Backwards, so that of two overlapping views the later in the list, the one on top, gets
		// the press.
		for (auto it = all.rbegin(); it != all.rend(); ++it)
		{
			if (!(*it)->ContainsScreenPoint(x, y) || (*it)->GetView().hidden)
			{
				continue;
			}
			if (IsText(**it))
			{
				auto* text = static_cast<LinuxTextObject*>(*it);
				views.SetFocus(text);
				text->MoveCaretToEnd(true, false);
				return true;
			}
			// A plug-in's view answers whose the press is; one it leaves goes on down.
			if (LinuxNativeObject* plugin = (*it)->AsPluginView())
			{
				const int answer = plugin->Pointer(kOrvaneNativePointerDown, x, y);
				if (answer != kOrvaneNativePointerIgnored)
				{
					// Captured until the button comes up, so a drag that leaves the view's frame
					// is still reported to it.
					views.SetPointerCapture(plugin);
					if (answer == kOrvaneNativePointerTakenWithFocus)
					{
						views.SetPluginFocus(plugin);
					}
					else if (views.GetPluginFocus() != plugin)
					{
						// Taken without the focus: whoever had the keys loses them.
						views.SetFocus(nullptr);
						views.SetPluginFocus(nullptr);
					}
					return true;
				}
			}
		}
		// A click elsewhere ends editing and still reaches the game.
		views.SetFocus(nullptr);
		views.SetPluginFocus(nullptr);
		return false;
	}
	case SDL_MOUSEBUTTONUP:
		if (LinuxNativeObject* captured = views.GetPointerCapture())
		{
			// The capture ends before the plug-in is told, so whatever its handler does finds the
			// press already over.
			views.SetPointerCapture(nullptr);
			captured->Pointer(kOrvaneNativePointerUp, float(event.button.x) * fPixelsPerPoint,
				float(event.button.y) * fPixelsPerPoint);
			return true;
		}
		return false;
	case SDL_MOUSEMOTION:
		return HandleMotion(float(event.motion.x) * fPixelsPerPoint, float(event.motion.y) * fPixelsPerPoint);
	case SDL_TEXTINPUT:
		if (LinuxTextObject* text = views.GetFocus())
		{
			text->ReplaceSelection(event.text.text);
			return true;
		}
		if (LinuxNativeObject* plugin = views.GetPluginFocus())
		{
			return plugin->Text(event.text.text);
		}
		return false;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		if (LinuxNativeObject* plugin = views.GetPluginFocus())
		{
			return plugin->Key(HIDKeyNames::GetNameForKey(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
		}
		// A text acts on presses only, but the releases are kept from the game as well.
		return event.type == SDL_KEYDOWN ? HandleKey(event.key) : views.GetFocus() != nullptr;
	default:
		return false;
	}
}

bool NativeViewsOverlay::HandleMotion(float x, float y)
{
	LinuxNativeViews& views = fPlatform.GetNativeViews();
	if (LinuxNativeObject* captured = views.GetPointerCapture())
	{
		captured->Pointer(kOrvaneNativePointerMoved, x, y);
		return true;
	}
	// Moves over a view are its to hear, and the game's too.
	const auto& all = views.GetViews();
	for (auto it = all.rbegin(); it != all.rend(); ++it)
	{
		if ((*it)->ContainsScreenPoint(x, y) && !(*it)->GetView().hidden)
		{
			if (LinuxNativeObject* plugin = (*it)->AsPluginView())
			{
				plugin->Pointer(kOrvaneNativePointerMoved, x, y);
			}
			// The topmost visible view ends the search even when it is no plug-in's, so a plug-in
			// covered by a text field hears nothing.
			break;
		}
	}
	return false;
}

bool NativeViewsOverlay::HandleKey(const SDL_KeyboardEvent& key)
{
	LinuxNativeViews& views = fPlatform.GetNativeViews();
	LinuxTextObject* text = views.GetFocus();
	if (!text)
	{
		return false;
	}
	const bool shift = (key.keysym.mod & KMOD_SHIFT) != 0;
	switch (key.keysym.sym)
	{
	case SDLK_BACKSPACE:
		text->DeleteBackward();
		break;
	case SDLK_DELETE:
		text->DeleteForward();
		break;
	case SDLK_LEFT:
		text->MoveCaret(-1, shift);
		break;
	case SDLK_RIGHT:
		text->MoveCaret(1, shift);
		break;
	case SDLK_HOME:
		text->MoveCaretToEnd(false, shift);
		break;
	case SDLK_END:
		text->MoveCaretToEnd(true, shift);
		break;
	case SDLK_RETURN:
	case SDLK_KP_ENTER:
		text->Return();
		break;
	case SDLK_ESCAPE:
		views.SetFocus(nullptr);
		break;
	default:
		break;
	}
	// Every key belongs to the text while it has the keyboard.
	return true;
}

bool NativeViewsOverlay::NeedsRedraw() const
{
	return fPlatform.GetNativeViews().GetGeneration() != fDrawnGeneration || VideoSerial(fPlatform) != fDrawnVideoSerial;
}

void NativeViewsOverlay::Draw(int pixelWidth, int pixelHeight)
{
	const unsigned generation = fPlatform.GetNativeViews().GetGeneration();
	const unsigned serial = VideoSerial(fPlatform);
	if (generation != fDrawnGeneration || serial != fDrawnVideoSerial)
	{
		// Noted from values read before painting: a change made meanwhile differs from them and
		// leads to another paint.
		fDrawnGeneration = generation;
		fDrawnVideoSerial = serial;
		const LinuxVideoPlayer* player = fPlatform.GetLinuxVideoPlayer();
		if (fPlatform.GetNativeViews().MayShowAnything(player))
		{
			fShowing = NativeViewsPainter::Paint(fPlatform.GetNativeViews(), player, pixelWidth, pixelHeight, fPixels);
		}
		else
		{
			// Nothing to show: the window keeps no buffer of its size for it.
			fShowing = false;
			// Swapping with an empty temporary frees the memory; clear() would keep the capacity.
			std::vector<uint8_t>().swap(fPixels);
		}
		if (fShowing)
		{
			fTexture.Upload(fPixels.data(), pixelWidth, pixelHeight);
		}
	}
	// An unchanged layer is drawn again from the texture of the last upload, without painting.
	if (fShowing)
	{
		fTexture.Draw(pixelWidth, pixelHeight);
	}
}

} // namespace Vyr
