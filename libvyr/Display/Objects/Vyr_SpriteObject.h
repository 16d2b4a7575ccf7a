// Vyr::SpriteSequence and Vyr::SpriteObject: a rectangle that shows one frame of an image
// sheet at a time and steps through named sequences of frames, once per display frame
// or by time, reporting its progress with "sprite" events.
#pragma once

#include "Display/Objects/Vyr_RectObject.h"
#include "Display/Objects/Vyr_SpritePlayer.h"

#include "Core/Vyr_SharedPtr.h"

#include <string>

namespace Vyr
{

class ImageSheet;
class ImageSheetPaint;
struct ImageSheetFrame;

class SpriteSequence
{
public:
	// Reads the sequence table at index; null (with a warning) when it names no frames.
	static SpriteSequence* New(lua_State* L, int index);
	~SpriteSequence();

	SpriteSequence(const SpriteSequence&) = delete;
	SpriteSequence& operator=(const SpriteSequence&) = delete;

	// The sheet frame at position i of one pass.
	int SheetFrame(int i) const { return fStart >= 0 ? fStart + i : fFrames[i]; }
	bool IsFrameDriven() const { return fTime <= 0.f && !fFrameTimes; }
	bool IsBounce() const { return fLoopDirection == 1; }
	// Steps until the animation ends (or one cycle for endless loops).
	int32_t TotalSteps() const;
	// The sheet frame of step s and its phase hint (-1, bounce or loop).
	int FrameForStep(int32_t step, int& hint) const;
	// Milliseconds from the start to step i.
	float TimeOfStep(int i) const;
	float FrameTime(int k) const { return fFrameTimes ? fFrameTimes[k] : fTimePerFrame; }

	ImageSheetPaint* fPaint = nullptr;
	SharedPtr<ImageSheet> fSheet;
	std::string fName;
	float fTime = 0.f;
	float* fFrameTimes = nullptr;
	float fTimePerFrame = 0.f;
	int16_t fCount = 0;
	int16_t fStart = -1;
	int16_t* fFrames = nullptr;
	int32_t fLoopCount = 0;
	int32_t fLoopDirection = 0;

private:
	SpriteSequence() = default;
};

class SpriteObject : public RectObject, public MSprite
{
public:
	enum Flags : uint16_t
	{
		kPlayingFlag = 0x01,
		kBeganFlag = 0x02,
		kEndedFlag = 0x04,
		kBeingRemovedFlag = 0x08,
		kOtherSheetFlag = 0x10,
		kTrimmedFlag = 0x20,
	};

	SpriteObject(Vyr_Allocator* allocator, const SharedPtr<ImageSheet>& sheet, SpritePlayer& player);
	~SpriteObject() override;

	// Installs the sheet paint and joins the player; false for a sheet without frames.
	bool Initialize();
	// Takes the sequence; null is ignored.
	void AddSequence(SpriteSequence* sequence);
	int GetSequenceCount() const { return fSequences.Length(); }

	void Play();
	void Pause();
	void Reset();
	void SetSequence(const char* name);
	void SetFrame(int index);
	void UseFrameForAnchors(int index);
	void SetTimeScale(float scale);
	float GetTimeScale() const { return fTimeScale; }
	int GetFrame() const;
	int GetNumFrames() const;
	bool IsPlaying() const;
	const char* GetSequenceName() const;
	int32_t GetStep() const { return fStep; }

	void Update(lua_State* L, uint64_t now) override;
	bool IsBeingRemoved() const override { return (fFlags & kBeingRemovedFlag) != 0; }
	void SetBeingRemoved(bool on) override;

	void GetSelfBoundsForAnchor(Rect& rect) const override;
	bool GetPivotOffset(float& dx, float& dy) const override;
	const LuaProxyVTable& GetProxyVTable() const override;

private:
	SpriteSequence* Current() const;
	void ResetCursor();
	void ShowFrame(int sheetFrame);
	ImageSheetPaint* CurrentPaint() const;
	void InstallFill(ImageSheetPaint* paint);
	float EffectiveTimeScale() const;
	// Playing as if started played milliseconds before now.
	void StartAt(uint64_t now, int64_t played);

	ImageSheetPaint* fPaint;
	SharedPtr<ImageSheet> fSheet;
	Array<SpriteSequence*> fSequences;
	SpritePlayer& fPlayer;
	float fTimeScale;
	int32_t fCurrent;
	int32_t fStep;
	uint64_t fStartTime;
	int64_t fPausedFor;
	int32_t fTimeOffset;
	const ImageSheetFrame* fAnchorFrame;
	int32_t fCursorStep;
	float fCursorTime;
	uint16_t fFlags;
};

} // namespace Vyr
