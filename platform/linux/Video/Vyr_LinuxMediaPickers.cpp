/*
 * Answers a shown picker with a file or a cancel and reports it to Lua as a "completion" event.
 * Show only records the request and returns; a later Pick or Cancel clears fShowing, notifies the
 * listener if there is one, and ends the session. An image pick either becomes an image object on
 * the event or is saved to the destination given to Show, while a video pick is probed for its
 * size and duration. Answers that arrive while nothing is showing are ignored.
 */
#include "linux/Video/Vyr_LinuxMediaPickers.h"

#include "Core/Vyr_Log.h"
#include "Display/Scene/Vyr_Display.h"
#include "Display/Lua/Vyr_LuaLibDisplay.h"
#include "Display/Paint/Vyr_PlatformBitmap.h"
#include "Events/Vyr_EventFields.h"
#include "Events/Vyr_ServiceEvent.h"
#include "Lua/Vyr_LuaContext.h"
#include "Platform/Vyr_MPlatform.h"
#include "Runtime/Vyr_Runtime.h"
#include "linux/Image/Vyr_ImageFileWriter.h"
#include "linux/Image/Vyr_LinuxImageFileBitmap.h"
#include "linux/Video/Vyr_LinuxVideoDecoder.h"

#include "lua.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace Vyr
{

namespace
{

using namespace EventFields;

// The event both pickers send. Empty or zero fields are left off the Lua table, so a script sees
// nil for them.
class PickerCompletionEvent : public CompletionEvent
{
public:
	explicit PickerCompletionEvent(bool completed) :
		fCompleted(completed)
	{
	}
	int Push(lua_State* L) const override
	{
		const int n = CompletionEvent::Push(L);
		bool completed = fCompleted;
		if (!image.empty())
		{
			// The image is loaded only now, while the table is built, so a picked file that proves
			// unreadable turns "completed" to false.
			completed = PushTarget(L);
		}
		SetBoolean(L, "completed", completed);
		if (!url.empty())
		{
			SetString(L, "url", url.c_str());
		}
		if (duration > 0)
		{
			SetNumber(L, "duration", duration);
		}
		if (fileSize > 0)
		{
			SetNumber(L, "fileSize", double(fileSize));
		}
		return n;
	}

	std::string url;
	int duration = 0;
	uintmax_t fileSize = 0;
	// The picked image file that becomes the event's "target" image object.
	std::string image;

private:
	// Sets "target" on the event table on top; false when the file is no picture.
	bool PushTarget(lua_State* L) const
	{
		Runtime* runtime = Runtime::FromLua(L);
		PlatformBitmap* bitmap =
			runtime && runtime->HasDisplay() ? runtime->GetPlatform().CreateBitmap(image.c_str(), false) : nullptr;
		// A width of 0 marks a bitmap whose file did not load; it is deleted here and then handled
		// like no bitmap at all.
		if (bitmap && bitmap->Width() == 0)
		{
			delete bitmap;
			bitmap = nullptr;
		}
		if (!bitmap)
		{
			Vyr_Log("WARNING: the picked file %s could not be read as an image\n", image.c_str());
			return false;
		}
		// The event table's index is kept because the image object is pushed above it. On success
		// lua_setfield pops that object, and on failure lua_settop drops whatever was left, so the
		// table is on top again either way.
		const int top = lua_gettop(L);
		if (LuaLibDisplay::PushBitmapImage(L, runtime->GetDisplay(), bitmap) == 0)
		{
			lua_settop(L, top);
			return false;
		}
		lua_setfield(L, top, "target");
		return true;
	}

	bool fCompleted;
};

std::string LowerSuffix(const std::string& path)
{
	// "/tmp/Shot.PNG" gives "png", and a path without a dot gives an empty suffix. A dot in a
	// folder name, as in "/a.b/c", gives "b/c", which matches no known suffix.
	const size_t dot = path.rfind('.');
	std::string suffix = dot == std::string::npos ? "" : path.substr(dot + 1);
	// The parameter is unsigned char because tolower is undefined for negative values, which bytes
	// of UTF-8 names can be.
	std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c)
		{ return char(tolower(c)); });
	return suffix;
}

// "png" or "jpeg" by the file's first bytes; empty for anything else.
std::string KindOfFile(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	unsigned char head[4] = {};
	file.read(reinterpret_cast<char*>(head), sizeof(head));
	// gcount is checked because a missing or very short file fills less of head; its kind is then
	// empty, and Pick takes the converting path.
	if (file.gcount() >= 4 && head[0] == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G')
	{
		return "png";
	}
	if (file.gcount() >= 3 && head[0] == 0xff && head[1] == 0xd8 && head[2] == 0xff)
	{
		return "jpeg";
	}
	return std::string();
}

} // namespace

bool LinuxImagePicker::Show(int source, const char* destinationPath, lua_State* L)
{
	// A null destination is stored as empty, which Pick takes as a request for an image object
	// instead of a saved file.
	fDestination = destinationPath ? destinationPath : "";
	fSource = source;
	fShowing = true;
	return true;
}

void LinuxImagePicker::Pick(const std::string& path)
{
	if (!fShowing)
	{
		return;
	}
	if (fDestination.empty())
	{
		Complete(true, path);
		return;
	}
	const std::string suffix = LowerSuffix(fDestination);
	const std::string wanted = suffix == "png" ? "png" : (suffix == "jpg" || suffix == "jpeg") ? "jpeg"
																							   : "";
	if (!wanted.empty())
	{
		// The kind comes from the file's content, not its name: a JPEG named "a.png" and picked
		// for "out.png" is converted, not copied.
		Save(path, KindOfFile(path) == wanted, wanted == "png");
	}
	// An unknown suffix writes nothing; the pick is still reported.
	Complete(true);
}

void LinuxImagePicker::Save(const std::string& path, bool sameKind, bool asPNG) const
{
	std::error_code error;
	if (sameKind)
	{
		// Written beside the destination and moved over it, so a reader never sees half a file.
		const std::string partial = fDestination + ".partial";
		std::filesystem::copy_file(path, partial, std::filesystem::copy_options::overwrite_existing, error);
		if (!error)
		{
			// Both names are in the same folder, so the rename stays on one file system and
			// replaces an older destination in one step.
			std::filesystem::rename(partial, fDestination, error);
		}
		if (error)
		{
			// error has already been tested, so the removal may overwrite it; a partial file that
			// was never made is no problem here.
			std::filesystem::remove(partial, error);
			Vyr_Log("WARNING: the picked image could not be saved to %s\n", fDestination.c_str());
		}
		return;
	}
	// Another kind: the picture is decoded whole and encoded as the destination's kind.
	LinuxImageFileBitmap picture(path.c_str(), false, BitmapLimits());
	std::string reason;
	if (picture.Width() == 0)
	{
		Vyr_Log("WARNING: the picked file %s could not be read as an image and was not saved to %s\n", path.c_str(),
			fDestination.c_str());
	}
	else if (!ImageFileWriter::Write(picture, fDestination, asPNG, 1.0f, reason))
	{
		Vyr_Log("WARNING: the picked image could not be saved to %s: %s\n", fDestination.c_str(), reason.c_str());
	}
}

void LinuxImagePicker::Cancel()
{
	if (fShowing)
	{
		Complete(false);
	}
}

void LinuxImagePicker::Complete(bool picked, const std::string& image)
{
	// Cleared before the listener runs, so a Pick or Cancel made from inside it finds no picker
	// showing.
	fShowing = false;
	if (GetLuaState() && HasListener())
	{
		PickerCompletionEvent event(picked);
		event.image = image;
		Notify("completion", event);
	}
	EndSession();
}

bool LinuxVideoPicker::Show(int source, lua_State* L, int maxDuration, int quality)
{
	fShowing = true;
	fQuality = quality;
	fMaxDuration = maxDuration;
	return true;
}

void LinuxVideoPicker::Pick(const std::string& path)
{
	if (!fShowing)
	{
		return;
	}
	fShowing = false;
	PickerCompletionEvent event(true);
	std::error_code error;
	const std::filesystem::path absolute = std::filesystem::absolute(path, error);
	event.url = "file://" + absolute.string();
	event.fileSize = std::filesystem::file_size(absolute, error);
	if (error)
	{
		// On an error file_size returns the largest uintmax_t; 0 makes the event leave the field
		// out.
		event.fileSize = 0;
	}
	LinuxVideoDecoder decoder;
	std::string reason;
	if (decoder.Open(absolute.string(), reason))
	{
		// Fractions are cut: 12.9 seconds are reported as 12, and a video shorter than a second
		// gives 0, which leaves "duration" off the event. A file that cannot be opened is still
		// reported as picked, also without a duration.
		event.duration = int(decoder.GetDuration());
	}
	if (GetLuaState() && HasListener())
	{
		Notify("completion", event);
	}
	EndSession();
}

void LinuxVideoPicker::Cancel()
{
	if (!fShowing)
	{
		return;
	}
	// Cleared before the notification, as in Pick, so a second answer from the listener does
	// nothing.
	fShowing = false;
	if (GetLuaState() && HasListener())
	{
		Notify("completion", PickerCompletionEvent(false));
	}
	EndSession();
}

} // namespace Vyr
