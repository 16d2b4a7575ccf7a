// Vyr::LinuxImagePicker and Vyr::LinuxVideoPicker: the photo and video pickers of the Linux
// host. There is no chooser window: a picker that is shown waits for its answer, a file or
// a cancel, from the host or a test (Pick, Cancel), and reports it as the "completion" event.
#pragma once

#include "Media/Vyr_PlatformMediaProvider.h"

#include <string>

namespace Vyr
{

class LinuxImagePicker : public PlatformImageProvider
{
public:
	using PlatformImageProvider::PlatformImageProvider;

	bool Supports(int source) const override { return true; }
	bool CanAccess(int source) const override { return Supports(source); }
	bool Show(int source, const char* destinationPath, lua_State* L) override;

	bool IsShowing() const { return fShowing; }
	int GetSource() const { return fSource; }
	const std::string& GetDestination() const { return fDestination; }

	// The user chose the image file at path. Without a destination the event's "target" is
	// a new image object of it. With a PNG or JPEG destination (by its suffix, in any case)
	// the file is copied there, or converted when it is of the other kind; other suffixes
	// write nothing.
	void Pick(const std::string& path);
	void Cancel();

private:
	// image: the picked file that becomes the event's "target"; empty for none.
	void Complete(bool picked, const std::string& image = std::string());
	void Save(const std::string& path, bool sameKind, bool asPNG) const;

	bool fShowing = false;
	int fSource = 0;
	std::string fDestination;
};

class LinuxVideoPicker : public PlatformVideoProvider
{
public:
	using PlatformVideoProvider::PlatformVideoProvider;

	bool Supports(int source) const override { return true; }
	bool Show(int source, lua_State* L, int maxDuration, int quality) override;

	bool IsShowing() const { return fShowing; }
	int GetQuality() const { return fQuality; }
	int GetMaxDuration() const { return fMaxDuration; }

	// The user chose the video at path: the event carries its URL, whole seconds and size.
	void Pick(const std::string& path);
	void Cancel();

private:
	bool fShowing = false;
	int fQuality = 0;
	int fMaxDuration = 0;
};

} // namespace Vyr
