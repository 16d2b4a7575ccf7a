#include "linux/SDL/Vyr_UIWindowOverlay.h"

#include "Host.h"

namespace Vyr
{

UIWindowOverlay::UIWindowOverlay(UI::Host& host, SDL_Window* window, std::function<bool()> active) :
	fHost(host),
	fWindow(window),
	fActive(std::move(active))
{
	// The views are laid out for the window before its first drawing, so none sees its width change then.
	int width = 0, height = 0;
	SDL_GL_GetDrawableSize(fWindow, &width, &height);
	if (width > 0 && height > 0)
	{
		fWidth = width;
		fHeight = height;
		fHost.setSize(width, height, PixelScale());
	}
}

double UIWindowOverlay::PixelScale() const
{
	int points = 0, height = 0, pixels = 0;
	SDL_GetWindowSize(fWindow, &points, &height);
	SDL_GL_GetDrawableSize(fWindow, &pixels, &height);
	return points > 0 && pixels > 0 ? double(pixels) / points : 1.0;
}

bool UIWindowOverlay::HandleEvent(const SDL_Event& event)
{
	const bool active = IsActive();
	const double scale = PixelScale();
	switch (event.type)
	{
	case SDL_MOUSEBUTTONDOWN:
		if (!active)
		{
			fPressInGame = fPressInGame || event.button.button == SDL_BUTTON_LEFT;
			return false;
		}
		if (event.button.button == SDL_BUTTON_LEFT)
		{
			fPressInKit = true;
			fHost.pointerDown(event.button.x * scale, event.button.y * scale);
			fStale = true;
		}
		return true;
	case SDL_MOUSEMOTION:
		if (fPressInKit)
		{
			fHost.pointerMove(event.motion.x * scale, event.motion.y * scale);
			fStale = true;
			return true;
		}
		return active && !fPressInGame;
	case SDL_MOUSEBUTTONUP:
		if (event.button.button != SDL_BUTTON_LEFT)
		{
			return active;
		}
		if (fPressInKit)
		{
			fPressInKit = false;
			fHost.pointerUp(event.button.x * scale, event.button.y * scale);
			fStale = true;
			return true;
		}
		if (fPressInGame)
		{
			fPressInGame = false;
			return false;
		}
		return active;
	case SDL_MOUSEWHEEL:
		if (active)
		{
			int x = 0, y = 0;
			SDL_GetMouseState(&x, &y);
			const double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
			fHost.wheel(flip * event.wheel.x, flip * event.wheel.y, x * scale, y * scale);
			fStale = true;
		}
		return active;
	case SDL_TEXTINPUT:
		if (active)
		{
			fHost.textInput(event.text.text);
			fStale = true;
		}
		return active;
	case SDL_KEYDOWN:
		if (active)
		{
			switch (event.key.keysym.sym)
			{
			case SDLK_BACKSPACE:
				fHost.keyPress(UI::Key::backspace);
				break;
			case SDLK_RETURN:
			case SDLK_KP_ENTER:
				fHost.keyPress(UI::Key::enter);
				break;
			case SDLK_ESCAPE:
				fHost.keyPress(UI::Key::escape);
				break;
			default:
				break;
			}
			fStale = true;
		}
		return active;
	case SDL_KEYUP:
	case SDL_FINGERDOWN:
	case SDL_FINGERMOTION:
	case SDL_FINGERUP:
		// Fingers reach the kit as the mouse presses SDL makes of them.
		return active;
	default:
		return false;
	}
}

bool UIWindowOverlay::NeedsRedraw() const
{
	const bool active = IsActive();
	return active != fShown || (active && (fStale || fHost.isDirty()));
}

void UIWindowOverlay::Draw(int pixelWidth, int pixelHeight)
{
	fStale = false;
	if (!IsActive())
	{
		fShown = false;
		return;
	}
	const bool resized = pixelWidth != fWidth || pixelHeight != fHeight;
	if (resized)
	{
		fWidth = pixelWidth;
		fHeight = pixelHeight;
		fHost.setSize(pixelWidth, pixelHeight, PixelScale());
	}
	UI::PixelRect damage = fHost.paint();
	if (resized || !fShown)
	{
		damage = {0, 0, pixelWidth, pixelHeight};
		const auto pixels = fHost.copyRGBA(damage);
		fTexture.Upload(pixels.data(), pixelWidth, pixelHeight);
	}
	else if (!damage.isEmpty())
	{
		const auto pixels = fHost.copyRGBA(damage);
		fTexture.UploadRect(pixels.data(), damage.x, damage.y, damage.width, damage.height);
	}
	fShown = true;
	fTexture.Draw(pixelWidth, pixelHeight);
}

} // namespace Vyr
