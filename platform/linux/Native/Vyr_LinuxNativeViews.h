// Vyr::LinuxNativeViews: the native views of the Linux host that live now, in creation
// order, the one that has the keyboard and the plug-in's view that has the pointer. The
// windowed host draws them over the game and feeds the focused one; tests reach them here.
#pragma once

#include <functional>
#include <vector>

namespace Vyr
{

class LinuxDisplayObject;
class LinuxNativeObject;
class LinuxTextObject;
class LinuxWebPage;
class LinuxWebPopup;
class LinuxVideoPlayer;

class LinuxNativeViews
{
public:
	void Add(LinuxDisplayObject& view);
	void Remove(LinuxDisplayObject& view);
	const std::vector<LinuxDisplayObject*>& GetViews() const { return fViews; }

	// Moves every view's clock on (views made or removed meanwhile are left alone).
	void Advance(double seconds);

	// Moves the keyboard to the object (null: nobody); the old one ends editing first.
	void SetFocus(LinuxTextObject* text);
	LinuxTextObject* GetFocus() const { return fFocus; }
	// The same for a plug-in's view, which is told; either kind of focus ends the other.
	void SetPluginFocus(LinuxNativeObject* view);
	LinuxNativeObject* GetPluginFocus() const { return fPluginFocus; }
	// The plug-in's view that took the pointer's press, until its release.
	void SetPointerCapture(LinuxNativeObject* view) { fPointerCapture = view; }
	LinuxNativeObject* GetPointerCapture() const { return fPointerCapture; }
	// The plug-in's view is being destroyed: it keeps neither.
	void Forget(LinuxNativeObject& view);

	// The page that has the mouse and the keys (null: the game has them); the text focus and
	// the page focus exclude each other.
	void SetWebFocus(LinuxWebPage* page);
	LinuxWebPage* GetWebFocus() const { return fWebFocus; }
	// The web popup while it is open, drawn over the views.
	void SetPopup(LinuxWebPopup* popup)
	{
		fPopup = popup;
		Touch();
	}
	LinuxWebPopup* GetPopup() const { return fPopup; }
	// Whether a drawing of the views could show anything: views, a popup or the presented video.
	bool MayShowAnything(const LinuxVideoPlayer* player) const;
	// The page shown at a screen pixel (the popup's first, then the topmost web view's) and
	// the point in its pixels; null when no page is there. With only, that page's point
	// wherever it lies.
	LinuxWebPage* WebPageAt(float x, float y, int& pageX, int& pageY, const LinuxWebPage* only = nullptr) const;

	// Pixels per point of the window (1 on an ordinary screen).
	float GetContentScaleFactor() const { return fContentScaleFactor; }
	void SetContentScaleFactor(float factor) { fContentScaleFactor = factor > 0.0f ? factor : 1.0f; }

	// Bumped on every change a drawing of the views would show.
	unsigned GetGeneration() const { return fGeneration; }
	void Touch() { ++fGeneration; }

private:
	std::vector<LinuxDisplayObject*> fViews;
	LinuxTextObject* fFocus = nullptr;
	LinuxNativeObject* fPluginFocus = nullptr;
	LinuxNativeObject* fPointerCapture = nullptr;
	LinuxWebPage* fWebFocus = nullptr;
	LinuxWebPopup* fPopup = nullptr;
	float fContentScaleFactor = 1.0f;
	unsigned fGeneration = 0;
};

} // namespace Vyr
