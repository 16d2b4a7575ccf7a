// Vyr::BridgeMusicPlayer: one sound file played through a voice of the mixing kit, with play,
// pause, stop, volume and a callback on the main queue when a playback ends by itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Vyr
{

class MixerSound;
class MixerVoice;

class BridgeMusicPlayer
{
public:
	// Called on the main queue with whether the file played to its end.
	using Finished = std::function<void(bool completed)>;

	// Null when the file cannot be loaded, with the reason in error.
	static std::unique_ptr<BridgeMusicPlayer> Load(const std::string& path, std::string& error);
	~BridgeMusicPlayer();
	BridgeMusicPlayer(const BridgeMusicPlayer&) = delete;
	BridgeMusicPlayer& operator=(const BridgeMusicPlayer&) = delete;

	void SetFinished(Finished finished);
	void Play();
	void Pause();
	void Stop();
	bool IsPlaying() const;
	void SetVolume(float volume);
	float GetVolume() const { return fVolume; }

private:
	struct Callback;

	BridgeMusicPlayer(MixerSound* sound, MixerVoice* voice, std::shared_ptr<Callback> callback);
	static void VoiceFinished(MixerVoice& voice, void* userData);

	MixerSound* fSound;
	MixerVoice* fVoice;
	// Shared with jobs already queued on the main queue, which find it emptied once the player is gone.
	std::shared_ptr<Callback> fCallback;
	float fVolume = 1.0f;
};

} // namespace Vyr
