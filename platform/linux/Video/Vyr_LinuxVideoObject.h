// Vyr::LinuxVideoObject: the native video object of the Linux host. A file is decoded with
// FFmpeg's libraries into the object's current frame, which the windowed host draws, and its
// sound plays in step with it; the host's clock moves playback on (Advance), and "video"
// events report ready, ended and failed.
#pragma once

#include "linux/Native/Vyr_LinuxDisplayObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vyr
{

class LinuxVideoDecoder;
class LinuxVideoSound;
class MPlatform;

class LinuxVideoObject : public LinuxDisplayObject
{
public:
	enum FillMode
	{
		kLetterbox = 0,
		kZoomEven,
		kZoomStretch,
	};

	static constexpr int kTimescale = 600;

	LinuxVideoObject(Vyr_Allocator* allocator, LinuxNativeViews& views, MPlatform& platform, const Rect& bounds);
	~LinuxVideoObject() override;

	const LuaProxyVTable& GetProxyVTable() const override;
	int ValueForKey(lua_State* L, const char* key) const override;
	bool SetValueForKey(lua_State* L, const char* key, int valueIndex) override;
	void Advance(double seconds) override;

	// A file path or, when remote, a URL; the same source again does nothing.
	void Load(const std::string& source, bool isRemote);
	void Play();
	void Pause();
	// Seconds, kept at the timescale's precision.
	void Seek(double seconds);

	bool IsPaused() const { return !fPlaying; }
	bool IsMuted() const { return fMuted; }
	double GetCurrentTime() const { return fTime; }
	double GetTotalTime() const;
	int GetFillMode() const { return fFillMode; }
	// The picture shown now: RGBA, rows top first; empty before the first frame.
	const std::vector<uint8_t>& GetFrame() const { return fFrame; }
	int GetFrameWidth() const;
	int GetFrameHeight() const;
	// Bumped with every new picture.
	unsigned GetFrameSerial() const { return fFrameSerial; }
	// The sound of the video; null for a video without one (or without an audio device).
	const LinuxVideoSound* GetSound() const { return fSound.get(); }

private:
	enum Status
	{
		kNoStatus,
		kReadyStatus,
		kFailedStatus,
	};

	// Decodes up to the time; false at the end of the stream.
	bool DecodeUntil(double time);
	void End();

	static LinuxVideoObject* Receiver(lua_State* L);
	static int LoadMethod(lua_State* L);
	static int PlayMethod(lua_State* L);
	static int PauseMethod(lua_State* L);
	static int SeekMethod(lua_State* L);

	MPlatform& fPlatform;
	std::unique_ptr<LinuxVideoDecoder> fDecoder;
	std::unique_ptr<LinuxVideoSound> fSound;
	std::string fSource;
	Status fPendingStatus = kNoStatus;
	std::vector<uint8_t> fFrame;
	std::vector<uint8_t> fNextFrame;
	double fNextFrameTime = -1.0;
	unsigned fFrameSerial = 0;
	double fTime = 0.0;
	int fFillMode = kLetterbox;
	bool fMuted = false;
	bool fToggleEnabled = false;
	bool fPlaying = false;
	bool fReadyToPlay = false;
	bool fDidEnd = false;
	bool fAtEnd = false;
	bool fInEnded = false;
};

} // namespace Vyr
