// The window's input for the web pages over the game: the mouse and the wheel where a page
// is, and the keys and text while a page has them, in WPE's terms.
#include "linux/SDL/Vyr_NativeViewsOverlay.h"

#include "linux/Native/Vyr_LinuxNativeViews.h"
#include "linux/Vyr_LinuxPlatform.h"
#include "linux/Web/Vyr_LinuxWebPage.h"

#include <SDL.h>

namespace Vyr
{

namespace
{

// SDL's buttons as WebKit numbers them: 1 left, 2 right, 3 middle.
int PageButton(uint8_t button)
{
	switch (button)
	{
	case SDL_BUTTON_LEFT:
		return 1;
	case SDL_BUTTON_RIGHT:
		return 2;
	case SDL_BUTTON_MIDDLE:
		return 3;
	default:
		return 0;
	}
}

uint32_t PageModifiers(uint16_t mod)
{
	return ((mod & KMOD_CTRL) ? 1u : 0u) | ((mod & KMOD_SHIFT) ? 2u : 0u) | ((mod & KMOD_ALT) ? 4u : 0u) |
		((mod & KMOD_GUI) ? 8u : 0u);
}

// The XKB key symbol of a key that types no text; 0 for one that does (its text comes as
// SDL's text input).
uint32_t KeySymbol(SDL_Keycode key, uint16_t mod)
{
	static const struct
	{
		SDL_Keycode key;
		uint32_t symbol;
	} kKeys[] = {{SDLK_BACKSPACE, 0xff08}, {SDLK_TAB, 0xff09}, {SDLK_RETURN, 0xff0d}, {SDLK_ESCAPE, 0xff1b},
		{SDLK_DELETE, 0xffff}, {SDLK_HOME, 0xff50}, {SDLK_LEFT, 0xff51}, {SDLK_UP, 0xff52}, {SDLK_RIGHT, 0xff53},
		{SDLK_DOWN, 0xff54}, {SDLK_PAGEUP, 0xff55}, {SDLK_PAGEDOWN, 0xff56}, {SDLK_END, 0xff57},
		{SDLK_KP_ENTER, 0xff8d}};
	for (const auto& entry : kKeys)
	{
		if (entry.key == key)
		{
			return entry.symbol;
		}
	}
	// With Control or Alt a letter types nothing: the page gets the key (a shortcut).
	if ((mod & (KMOD_CTRL | KMOD_ALT)) != 0 && key >= 0x20 && key < 0x7f)
	{
		return uint32_t(key);
	}
	return 0;
}

// The XKB key symbol typing one character: Latin-1 as itself, the rest as Unicode symbols.
uint32_t CharacterSymbol(uint32_t codePoint)
{
	return codePoint < 0x100 ? codePoint : 0x01000000u + codePoint;
}

} // namespace

bool NativeViewsOverlay::HandleWebEvent(const SDL_Event& event)
{
	LinuxNativeViews& views = fPlatform.GetNativeViews();
	LinuxWebPage* focus = views.GetWebFocus();
	int x = 0;
	int y = 0;
	switch (event.type)
	{
	case SDL_MOUSEBUTTONDOWN:
		if (LinuxWebPage* page = views.WebPageAt(float(event.button.x) * fPixelsPerPoint,
				float(event.button.y) * fPixelsPerPoint, x, y))
		{
			views.SetWebFocus(page);
			page->PointerButton(x, y, PageButton(event.button.button), true);
			return true;
		}
		views.SetWebFocus(nullptr);
		return false;
	case SDL_MOUSEBUTTONUP:
		if (focus && views.WebPageAt(float(event.button.x) * fPixelsPerPoint, float(event.button.y) * fPixelsPerPoint, x, y, focus))
		{
			focus->PointerButton(x, y, PageButton(event.button.button), false);
			return true;
		}
		return false;
	case SDL_MOUSEMOTION:
		if (LinuxWebPage* page = views.WebPageAt(float(event.motion.x) * fPixelsPerPoint,
				float(event.motion.y) * fPixelsPerPoint, x, y, focus))
		{
			page->PointerMotion(x, y);
			return page == focus;
		}
		return false;
	case SDL_MOUSEWHEEL:
	{
		int mouseX = 0;
		int mouseY = 0;
		SDL_GetMouseState(&mouseX, &mouseY);
		if (LinuxWebPage* page =
				views.WebPageAt(float(mouseX) * fPixelsPerPoint, float(mouseY) * fPixelsPerPoint, x, y))
		{
			const int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
			page->Wheel(x, y, sign * event.wheel.x * 40, sign * event.wheel.y * 40);
			return true;
		}
		return false;
	}
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		if (event.type == SDL_KEYUP && event.key.keysym.sym == SDLK_ESCAPE && fEscapeFromPage)
		{
			fEscapeFromPage = false;
			return true;
		}
		if (!focus)
		{
			return false;
		}
		if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)
		{
			// Escape hands the keys back to the game.
			views.SetWebFocus(nullptr);
			fEscapeFromPage = true;
			return true;
		}
		if (const uint32_t symbol = KeySymbol(event.key.keysym.sym, event.key.keysym.mod))
		{
			focus->Key(symbol, event.type == SDL_KEYDOWN, PageModifiers(event.key.keysym.mod));
		}
		return true;
	case SDL_TEXTINPUT:
		if (!focus)
		{
			return false;
		}
		for (const char* at = event.text.text; *at;)
		{
			// One UTF-8 character.
			const auto lead = static_cast<unsigned char>(*at);
			const int length = lead < 0x80 ? 1 : lead < 0xe0 ? 2
				: lead < 0xf0                                ? 3
															 : 4;
			uint32_t code = length == 1 ? lead : lead & (0x3fu >> (length - 1));
			int i = 1;
			for (; i < length && (static_cast<unsigned char>(at[i]) & 0xc0) == 0x80; ++i)
			{
				code = code << 6 | (static_cast<unsigned char>(at[i]) & 0x3fu);
			}
			at += i;
			focus->Key(CharacterSymbol(code), true, 0);
			focus->Key(CharacterSymbol(code), false, 0);
		}
		return true;
	default:
		return false;
	}
}

} // namespace Vyr
