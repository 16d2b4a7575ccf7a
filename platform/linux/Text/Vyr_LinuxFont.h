// Vyr::LinuxFont: the engine font on Linux, a shared face at a size in pixels.
#pragma once

#include "Platform/Vyr_PlatformFont.h"

#include <memory>
#include <string>

namespace Vyr
{

class LinuxFontFace;

class LinuxFont : public PlatformFont
{
public:
	LinuxFont(std::shared_ptr<LinuxFontFace> face, float size);

	// The system font of the kind (1 bold, anything else regular); null without any font.
	static LinuxFont* CreateSystem(int kind, float size);
	// The face named so among the installed fonts, else a font file at basePath (with "",
	// ".ttf", ".otf" or ".ttc"; the game folder joined with the name), registered once; else
	// the system font with a warning. Null for a null name; an empty basePath reads no file.
	static LinuxFont* CreateByName(const char* name, const std::string& basePath, float size);

	PlatformFont* CloneUsing(Vyr_Allocator* allocator) const override;
	const char* Name() const override;
	void SetSize(float size) override;
	float Size() const override { return fSize; }
	// The LinuxFontFace.
	void* NativeObject() const override { return fFace.get(); }

	LinuxFontFace& GetFace() const { return *fFace; }

private:
	std::shared_ptr<LinuxFontFace> fFace;
	float fSize;
};

} // namespace Vyr
