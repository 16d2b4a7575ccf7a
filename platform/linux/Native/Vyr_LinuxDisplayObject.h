// Vyr::LinuxDisplayObject: the Linux base of native views. Its "view" is a model the host
// draws: a frame in screen pixels centred where the object's stage matrix puts it, hidden
// while the object is culled off screen.
#pragma once

#include "Display/Objects/Vyr_PlatformDisplayObject.h"

namespace Vyr
{

class LinuxNativeObject;
class LinuxNativeViews;

struct LinuxNativeView
{
	// Centre and size in screen pixels.
	float centerX = 0.0f;
	float centerY = 0.0f;
	float width = 0.0f;
	float height = 0.0f;
	// The rotation and scale part of the stage matrix (a, -b, -c, d); identity by default.
	float a = 1.0f;
	float b = 0.0f;
	float c = 0.0f;
	float d = 1.0f;
	bool hidden = false;
	float alpha = 1.0f;
	// White behind the content, or clear.
	bool hasBackground = true;
};

class LinuxDisplayObject : public PlatformDisplayObject
{
public:
	// bounds are in content units; the object is moved to their centre.
	LinuxDisplayObject(Vyr_Allocator* allocator, LinuxNativeViews& views, const Rect& bounds);
	~LinuxDisplayObject() override;

	void Prepare(const Display& display) override;
	void Draw(Renderer& renderer) const override {}
	void GetSelfBounds(Rect& rect) const override { rect = fBounds; }
	void OnBecameOffscreen() override;
	void OnBecomingOnscreen() override;
	void SetSelfBounds(float width, float height) override;

	bool Initialize() override;
	int ValueForKey(lua_State* L, const char* key) const override;
	bool SetValueForKey(lua_State* L, const char* key, int valueIndex) override;

	// The host's clock moved on by seconds (video playback).
	virtual void Advance(double seconds) {}

	const LinuxNativeView& GetView() const { return fView; }
	bool HasView() const { return fHasView; }
	LinuxNativeViews& GetViews() const { return fViews; }

	// The screen position of a content point, for tests and the host's hit test.
	bool ContainsScreenPoint(float x, float y) const;
	// The plug-in's view this object is, if it is one.
	virtual LinuxNativeObject* AsPluginView() { return nullptr; }

protected:
	LinuxNativeView& View() { return fView; }
	void Changed();

private:
	LinuxNativeViews& fViews;
	Rect fBounds;
	LinuxNativeView fView;
	bool fHasView;
	bool fSavedHidden;
};

} // namespace Vyr
