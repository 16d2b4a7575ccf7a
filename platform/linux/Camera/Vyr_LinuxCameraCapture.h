// Vyr::LinuxCameraCapture: the live picture behind a camera texture on Linux. It captures
// from a V4L2 device where one exists (the second device serves as the front camera when
// there is one) and from a synthetic frame source otherwise; frames of the front camera
// are mirrored. Frames are taken on the main thread when the texture is bound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vyr
{

// Where frames come from: a device, or the synthetic source.
class MCameraSource
{
public:
	// False, with the reason, when capturing cannot start.
	virtual bool Start(int width, int height, std::string& error) = 0;
	virtual void Stop() = 0;
	virtual bool IsRunning() const = 0;
	// The newest frame as RGBA when one is ready; vanished is set when the device has gone.
	virtual bool Read(std::vector<uint8_t>& rgba, int& width, int& height, bool& vanished) = 0;
	virtual ~MCameraSource() = default;
};

class LinuxCameraCapture
{
public:
	enum Position
	{
		kBack = 1,
		kFront = 2,
	};

	using SourceFactory = std::unique_ptr<MCameraSource> (*)(Position position);

	explicit LinuxCameraCapture(Position position, SourceFactory factory = nullptr);
	~LinuxCameraCapture();

	LinuxCameraCapture(const LinuxCameraCapture&) = delete;
	LinuxCameraCapture& operator=(const LinuxCameraCapture&) = delete;

	// Starts capturing at 640 x 480.
	void Setup();
	// Stops capturing and drops the kept frame.
	void TearDown();
	// A new position restarts the capture; the same one changes nothing.
	void ChangePosition(Position position);
	// Takes the newest frame, if any; a vanished device stops the capture with a warning.
	bool Poll();

	bool IsRunning() const { return fSource && fSource->IsRunning(); }
	Position GetPosition() const { return fPosition; }
	int GetRestarts() const { return fStarts; }
	bool HasFrame() const { return !fFrame.empty(); }
	const std::vector<uint8_t>& GetFrame() const { return fFrame; }
	int GetWidth() const { return fWidth; }
	int GetHeight() const { return fHeight; }

	// The V4L2 device for the position, or the synthetic source when there is none.
	static std::unique_ptr<MCameraSource> DefaultSource(Position position);
	static std::unique_ptr<MCameraSource> SyntheticSource();

	static constexpr int kWidth = 640;
	static constexpr int kHeight = 480;

private:
	Position fPosition;
	SourceFactory fFactory;
	std::unique_ptr<MCameraSource> fSource;
	std::vector<uint8_t> fFrame;
	int fWidth = 0;
	int fHeight = 0;
	int fStarts = 0;
};

} // namespace Vyr
