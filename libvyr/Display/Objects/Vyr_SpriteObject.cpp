// Sprites: the sequences (read from Lua in Vyr_SpriteObjectLua.cpp), the play, pause, sequence and frame operations, and the
// per-frame update that the sprite player calls. Steps and totals are computed in 64 bits
// and clamped, so long loops and large frame counts cannot overflow.
#include "Display/Objects/Vyr_SpriteObject.h"

#include "Display/Paint/Vyr_ImageSheet.h"
#include "Display/Paint/Vyr_ImageSheetPaint.h"
#include "Display/Geometry/Vyr_RectPath.h"

#include "Display/Scene/Vyr_SpriteEvent.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Vyr
{

namespace
{

// Negative values become 0 as well, so callers get a step count in the range 0 to 2147483647.
int32_t ClampTo32(int64_t v)
{
	return int32_t(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

} // namespace

// The sequence owns its paint and both arrays. Deleting null is harmless, so a sequence without
// frame times or a frame list needs no checks here.
SpriteSequence::~SpriteSequence()
{
	delete fPaint;
	delete[] fFrameTimes;
	delete[] fFrames;
}

// A loop count of 0 means endless and yields the length of one cycle. Four frames played forward
// twice take 8 steps.
int32_t SpriteSequence::TotalSteps() const
{
	const int64_t n = fCount;
	const int64_t loops = fLoopCount;
	if (!IsBounce())
	{
		return ClampTo32(n * std::max<int64_t>(loops, 1));
	}
	if (loops == 0)
	{
		// The two end frames appear once per cycle: four frames run 0 1 2 3 2 1, which is 6 steps.
		return n == 1 ? 1 : ClampTo32(2 * n - 2);
	}
	// The extra step returns to the first frame at the end: four frames bounced twice give 2 * 2 *
	// 3 + 1 = 13.
	return n < 2 ? ClampTo32(loops) : ClampTo32(2 * loops * (n - 1) + 1);
}

// Steps past the end are held at the last one, and negative steps count as 0. The hint is set at
// step 0 too, so the caller decides whether it means a loop or just the start.
int SpriteSequence::FrameForStep(int32_t step, int& hint) const
{
	hint = -1;
	const int64_t n = fCount;
	const int64_t loops = fLoopCount;
	int64_t e = std::max<int32_t>(step, 0);
	if (!IsBounce())
	{
		e = std::min<int64_t>(e, n * std::max<int64_t>(loops, 1) - 1);
		if (e >= n)
		{
			e %= n;
		}
		if (e == 0)
		{
			hint = SpriteEvent::kLoop;
		}
		return SheetFrame(int(e));
	}
	if (loops == 0)
	{
		e = std::min<int64_t>(e, 2 * n - 3);
	}
	else
	{
		e = n >= 2 ? std::min<int64_t>(e, 2 * loops * (n - 1)) : 0;
	}
	const int64_t cycle = 2 * n - 2;
	// With a single frame the cycle is 0, so the remainder must not be taken, and the step falls
	// back to 0.
	e = cycle > 0 ? e % cycle : 0;
	if (e < 0)
	{
		e = 0;
	}
	if (e >= n)
	{
		// The way back mirrors the way out: with four frames, step 4 shows position 2 and step 5
		// shows position 1.
		return SheetFrame(int(2 * n - e - 2));
	}
	if (e == n - 1)
	{
		hint = SpriteEvent::kBounce;
	}
	else if (e == 0)
	{
		hint = SpriteEvent::kLoop;
	}
	return SheetFrame(int(e));
}

// Listed frame times are summed up to step i, stopping after one pass. A frame-driven sequence has
// no clock and answers 0.
float SpriteSequence::TimeOfStep(int i) const
{
	if (fFrameTimes)
	{
		float t = 0.f;
		for (int k = 0; k < i && k < fCount; ++k)
		{
			t += fFrameTimes[k];
		}
		return t;
	}
	return IsFrameDriven() ? 0.f : fTimePerFrame * float(i);
}

SpriteObject::SpriteObject(Vyr_Allocator* allocator, const SharedPtr<ImageSheet>& sheet, SpritePlayer& player) :
	RectObject(allocator, RectPath::NewRectPath(allocator, 0.f, 0.f)),
	fPaint(nullptr),
	fSheet(sheet),
	fSequences(allocator),
	fPlayer(player),
	fTimeScale(1.f),
	fCurrent(0),
	fStep(0),
	fStartTime(0),
	fPausedFor(0),
	fTimeOffset(0),
	fAnchorFrame(nullptr),
	fCursorStep(0),
	fCursorTime(0.f),
	fFlags(0)
{
	SetClassName("SpriteObject");
}

SpriteObject::~SpriteObject()
{
	// This comes first, while the object is still whole: during a run the player calls
	// SetBeingRemoved on it and empties its slot.
	fPlayer.RemoveSprite(this);
	// The path must not delete the paints the sprite and its sequences own.
	GetPath().SetProperty(ClosedPath::kIsFillLocked, false);
	GetPath().SetFill(nullptr);
	delete fPaint;
	for (SpriteSequence* sequence : fSequences)
	{
		delete sequence;
	}
}

bool SpriteObject::Initialize()
{
	if (!fSheet.IsValid() || fSheet->GetFrameCount() == 0)
	{
		return false;
	}
	fPaint = ImageSheetPaint::NewImageSheetPaint(fSheet);
	if (!fPaint)
	{
		return false;
	}
	// The sprite owns its paints; a script's fill would be deleted at once (locked).
	GetPath().SetProperty(ClosedPath::kIsFillWeakReference, true);
	SpriteSequence* s = Current();
	InstallFill(s && s->fPaint ? s->fPaint : fPaint);
	// Sequences may have been added before the fill was installed, so the first frame is shown
	// here.
	if (s)
	{
		ResetCursor();
		int hint;
		ShowFrame(s->FrameForStep(0, hint));
	}
	fPlayer.AddSprite(this);
	return true;
}

// The lock is lifted just for the swap, then set again so that the fill stays one of the sprite's
// own paints.
void SpriteObject::InstallFill(ImageSheetPaint* paint)
{
	GetPath().SetProperty(ClosedPath::kIsFillLocked, false);
	SetFill(paint);
	GetPath().SetProperty(ClosedPath::kIsFillLocked, true);
}

void SpriteObject::SetBeingRemoved(bool on)
{
	fFlags = on ? (fFlags | kBeingRemovedFlag) : (fFlags & ~kBeingRemovedFlag);
}

void SpriteObject::AddSequence(SpriteSequence* sequence)
{
	if (!sequence)
	{
		return;
	}
	// Once one sequence brings another sheet, the flag stays set, even through Reset, and
	// SetSequence then swaps fills.
	if (!(fFlags & kOtherSheetFlag) && sequence->fSheet.IsValid() && sequence->fSheet.Get() != fSheet.Get())
	{
		fFlags |= kOtherSheetFlag;
	}
	fSequences.Append(sequence);
	if (fSequences.Length() == 1)
	{
		ResetCursor();
		int hint;
		ShowFrame(sequence->FrameForStep(0, hint));
	}
}

SpriteSequence* SpriteObject::Current() const
{
	return fCurrent >= 0 && fCurrent < fSequences.Length() ? fSequences[fCurrent] : nullptr;
}

// The cast rests on InstallFill, which puts in sheet paints and locks the fill behind them.
ImageSheetPaint* SpriteObject::CurrentPaint() const
{
	return static_cast<ImageSheetPaint*>(GetFill());
}

// fCursorTime is the time at which the step fCursorStep ends, so it starts at the length of frame
// 0 and not at 0.
void SpriteObject::ResetCursor()
{
	SpriteSequence* s = Current();
	fCursorStep = 0;
	fCursorTime = s ? s->FrameTime(0) : 0.f;
}

float SpriteObject::EffectiveTimeScale() const
{
	return std::fabs(fTimeScale - 1.f) < FLT_EPSILON ? 1.f : fTimeScale;
}

void SpriteObject::ShowFrame(int sheetFrame)
{
	ImageSheetPaint* paint = CurrentPaint();
	if (!paint || paint->GetFrameCount() == 0)
	{
		return;
	}
	// Read before SetFrame: going from a trimmed frame to an untrimmed one moves the matrix just
	// as the reverse does.
	const ImageSheetFrame* previous = paint->GetFrame();
	const int index = std::clamp(sheetFrame, 0, paint->GetFrameCount() - 1);
	paint->SetFrame(index);
	const ImageSheetFrame* frame = paint->GetFrame();
	if (!frame)
	{
		return;
	}
	SetSelfBounds(float(frame->fWidth), float(frame->fHeight));
	if (frame->fTrimmed || (previous && previous->fTrimmed))
	{
		Invalidate(kStageMatrixFlag);
		if (paint->GetSheet()->IsTrimCorrected())
		{
			GetTransformRef().Invalidate();
		}
	}
	fFlags = frame->fTrimmed ? (fFlags | kTrimmedFlag) : (fFlags & ~kTrimmedFlag);
	Invalidate(kGeometryFlag);
	GetPath().Invalidate(ClosedPath::kFillTexture);
}

void SpriteObject::Play()
{
	// After the end the step, flags and offset are stale, so playing again starts from the first
	// frame and reports a new beginning.
	if (fFlags & kEndedFlag)
	{
		Reset();
	}
	if (IsPlaying())
	{
		return;
	}
	const uint64_t now = fPlayer.GetTime();
	if (fPausedFor != 0)
	{
		// The start moves back by the time already played: at 5000 with 1200 played it becomes
		// 3800.
		StartAt(now, fPausedFor);
		fPausedFor = 0;
	}
	if (!(fFlags & kPlayingFlag))
	{
		fFlags |= kPlayingFlag;
		if (fStartTime == 0)
		{
			fStartTime = now;
		}
	}
}

void SpriteObject::StartAt(uint64_t now, int64_t played)
{
	if (played <= int64_t(now))
	{
		fStartTime = now - uint64_t(played);
		return;
	}
	// More played than the clock has run (a late frame chosen early): a start before time 0
	// would wrap and freeze the sprite, so the rest goes into the offset.
	fStartTime = 0;
	// With now at 100 and 250 played, the start is 0 and the offset 150, which together still make
	// 250.
	fTimeOffset = int32_t(std::min<int64_t>(played - int64_t(now), std::numeric_limits<int32_t>::max()));
}

// The clock is the time of the player's latest run, not the moment of the call. fTimeOffset is
// left out of the sum and kept as it is.
void SpriteObject::Pause()
{
	if (IsPlaying())
	{
		fPausedFor = int64_t(fPlayer.GetTime() - fStartTime);
		fStartTime = 0;
		fFlags &= ~kPlayingFlag;
	}
}

void SpriteObject::Reset()
{
	// Everything but the sheet flag goes, so the sprite is stopped and its next playing update
	// reports a beginning. The time scale and the chosen sequence stay; ShowFrame sets the trimmed
	// flag again.
	fFlags &= kOtherSheetFlag;
	fStep = 0;
	fStartTime = 0;
	fPausedFor = 0;
	fTimeOffset = 0;
	ResetCursor();
	if (SpriteSequence* s = Current())
	{
		int hint;
		ShowFrame(s->FrameForStep(0, hint));
	}
}

// A null, unknown or already current name changes no sequence but still resets. Among equal names
// the first one other than the current wins. The sprite is stopped afterwards, so the caller has
// to call Play.
void SpriteObject::SetSequence(const char* name)
{
	SpriteSequence* current = Current();
	if (name && current && current->fName != name)
	{
		for (int32_t i = 0; i < fSequences.Length(); ++i)
		{
			if (i != fCurrent && fSequences[i]->fName == name)
			{
				fCurrent = i;
				if (fFlags & kOtherSheetFlag)
				{
					// A sequence without a paint of its own uses the sprite's sheet.
					InstallFill(fSequences[i]->fPaint ? fSequences[i]->fPaint : fPaint);
					Invalidate(kGeometryFlag | kPaintFlag);
				}
				// The anchor frame was picked from the old sequence, so the anchor goes back to
				// the shown frame.
				if (fAnchorFrame)
				{
					fAnchorFrame = nullptr;
					Invalidate(kStageMatrixFlag);
					GetTransformRef().Invalidate();
				}
				break;
			}
		}
	}
	Reset();
}

void SpriteObject::SetFrame(int index)
{
	SpriteSequence* s = Current();
	if (!s)
	{
		return;
	}
	index = std::clamp(index, 0, int(s->fCount));
	const float t = s->TimeOfStep(index);
	const float scale = EffectiveTimeScale();
	// Animation time is turned into clock time: a step at 300 ms with scale 2 is reached after 150
	// ms, which Update multiplies back to 300.
	const int64_t offset = int64_t(float(int64_t(t)) / scale);
	if (IsPlaying())
	{
		StartAt(fPlayer.GetTime(), offset);
	}
	else
	{
		fPausedFor = offset;
	}
	fStep = index;
	// The cursor goes back to step 0 and Update walks it forward to the new elapsed time.
	ResetCursor();
	int hint;
	ShowFrame(s->FrameForStep(index, hint));
}

void SpriteObject::UseFrameForAnchors(int index)
{
	SpriteSequence* s = Current();
	ImageSheetPaint* paint = CurrentPaint();
	if (!s || !paint)
	{
		return;
	}
	// The index is a position in the sequence, which is then mapped to a sheet frame. Both are
	// clamped, so an index out of range picks the nearest end.
	const int step = std::clamp(index, 0, s->fCount - 1);
	const int frame = std::clamp(s->SheetFrame(step), 0, paint->GetFrameCount() - 1);
	fAnchorFrame = paint->GetSheet()->GetFrame(frame);
	Invalidate(kStageMatrixFlag);
	GetTransformRef().Invalidate();
}

void SpriteObject::SetTimeScale(float scale)
{
	// Written as a negation so that NaN is refused along with zero and negative scales.
	if (!(scale > 0.f) || !std::isfinite(scale))
	{
		return;
	}
	if (IsPlaying())
	{
		const int64_t e = int64_t(fPlayer.GetTime() - fStartTime);
		// The offset is solved so that the animation time does not jump: 1000 ms played at scale
		// 1, then scale 2, gives 1000 / 2 - 1000 = -500, and 2 * (1000 - 500) is 1000 again.
		fTimeOffset = int32_t(std::clamp<double>(double(fTimeScale) * double(e + fTimeOffset) / scale - double(e),
			std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
	}
	else if (SpriteSequence* s = Current())
	{
		const double t = double(int64_t(s->TimeOfStep(fStep)));
		// While stopped, the time to keep is that of the current step, and fPausedFor is the clock
		// time Play will count as already run.
		fTimeOffset = int32_t(std::clamp<double>(t / scale - double(fPausedFor), std::numeric_limits<int32_t>::min(),
			std::numeric_limits<int32_t>::max()));
	}
	fTimeScale = scale;
}

int SpriteObject::GetFrame() const
{
	SpriteSequence* s = Current();
	if (!s)
	{
		return 0;
	}
	const int32_t n = s->fCount;
	if (fFlags & kEndedFlag)
	{
		// A finite bounce comes to rest on its first frame, a forward run on its last.
		return s->IsBounce() ? 0 : n - 1;
	}
	const int32_t cycle = s->IsBounce() ? 2 * n - 2 : n;
	const int32_t c = cycle > 0 ? fStep % cycle : fStep;
	// Steps on the way back are folded as in FrameForStep, so the answer is a position in the
	// sequence and not a step count.
	return c < n ? c : 2 * n - c - 2;
}

int SpriteObject::GetNumFrames() const
{
	SpriteSequence* s = Current();
	return s ? s->fCount : 0;
}

bool SpriteObject::IsPlaying() const
{
	SpriteSequence* s = Current();
	return (fFlags & kPlayingFlag) && s && fStep < s->TotalSteps();
}

const char* SpriteObject::GetSequenceName() const
{
	SpriteSequence* s = Current();
	return s && !s->fName.empty() ? s->fName.c_str() : nullptr;
}

void SpriteObject::Update(lua_State* L, uint64_t now)
{
	SpriteSequence* s = Current();
	if (!s || !(fFlags & kPlayingFlag))
	{
		return;
	}
	const int32_t total = s->TotalSteps();
	// A start later than now would make the unsigned subtraction below wrap to a huge elapsed
	// time.
	if (fStep >= total || now < fStartTime)
	{
		return;
	}
	const bool listener = HasListener(kSpriteListener);
	const int32_t loops = s->fLoopCount;
	int phase = -1;
	bool send = false;
	bool show = false;
	// Rests on the last step and replaces the phase, so the final step is reported as the end and
	// not as a next frame. Clearing the playing flag makes later updates return early.
	auto end = [&]()
	{
		fStep = total - 1;
		if (!(fFlags & kEndedFlag))
		{
			fFlags |= kEndedFlag;
			fFlags &= ~kPlayingFlag;
			phase = SpriteEvent::kEnded;
		}
	};
	// The first update shows the current step and reports the beginning without advancing, even if
	// time has already passed.
	if (!(fFlags & kBeganFlag))
	{
		fFlags |= kBeganFlag;
		phase = SpriteEvent::kBegan;
		send = listener;
		show = true;
	}
	else if (s->IsFrameDriven())
	{
		fStep += 1;
		phase = SpriteEvent::kNext;
		if (loops == 0 && fStep >= total)
		{
			fStep = 0;
			phase = SpriteEvent::kLoop;
		}
		if (loops >= 1 && fStep >= total - 1)
		{
			end();
		}
		send = listener;
		show = true;
	}
	else
	{
		const double elapsed = double(EffectiveTimeScale()) * double(int64_t(now - fStartTime) + fTimeOffset);
		int64_t target;
		if (!s->fFrameTimes)
		{
			// 250 ms at 100 ms a frame gives step 2. A negative offset can push elapsed below 0,
			// which counts as step 0.
			target = int64_t(std::clamp(std::trunc(elapsed / double(s->fTimePerFrame)), 0.0, 2147483647.0));
		}
		else
		{
			const int32_t n = s->fCount;
			const int32_t cycle = s->IsBounce() ? 2 * n - 2 : n;
			// Moves on while the cursor's step has already ended. With times 100, 50 and 200 and
			// 120 ms elapsed, step 0 ends at 100 and step 1 at 150, so it stops at step 1.
			while (double(fCursorTime) <= elapsed)
			{
				// A finite run has nothing after its last step, so the walk stops however late the
				// update comes.
				if (loops >= 1 && fCursorStep >= total)
				{
					break;
				}
				if (loops == 0 && fCursorStep >= total && double(fCursorTime) == elapsed)
				{
					break;
				}
				fCursorStep += 1;
				int32_t k = cycle > 0 ? fCursorStep % cycle : 0;
				if (k >= n)
				{
					k = 2 * n - 2 - k;
				}
				fCursorTime += s->fFrameTimes[std::clamp(k, 0, n - 1)];
			}
			target = fCursorStep;
		}
		if (loops == 0)
		{
			const int64_t w = total > 0 ? target % total : target;
			// A remainder below the shown step means the cycle has wrapped: with four steps, going
			// from step 3 to target 8 gives 0.
			if (target >= total && w < fStep)
			{
				phase = SpriteEvent::kLoop;
				send = listener;
				if (s->fFrameTimes)
				{
					// The step count starts over, but fCursorTime runs on because elapsed is still
					// measured from the same start.
					fCursorStep = 0;
				}
				fStep = 0;
				show = true;
			}
			target = w;
		}
		// A late update jumps straight to the target: the steps between are not shown, and one
		// event covers them all.
		if (fStep < target)
		{
			phase = SpriteEvent::kNext;
			send = listener;
			fStep = int32_t(target);
			show = true;
			if (loops >= 1 && target >= total - 1)
			{
				end();
			}
		}
	}
	if (show && fStep >= 0 && fStep < total)
	{
		int hint;
		ShowFrame(s->FrameForStep(fStep, hint));
		// The hint refines a plain next step alone. Step 0 also hints at a loop, and without this
		// test the beginning would be reported as one.
		if (phase == SpriteEvent::kNext && (hint == SpriteEvent::kBounce || hint == SpriteEvent::kLoop))
		{
			phase = hint;
		}
	}
	// Last: a listener may remove and delete this sprite.
	if (send && phase >= 0)
	{
		DispatchEvent(L, SpriteEvent(*this, phase), 0);
	}
}

// The chosen anchor frame stands in for the shown one, centred on the origin, so the anchor holds
// still while frames of other sizes play.
void SpriteObject::GetSelfBoundsForAnchor(Rect& rect) const
{
	if (fAnchorFrame)
	{
		const float hw = float(fAnchorFrame->fWidth / 2);
		const float hh = float(fAnchorFrame->fHeight / 2);
		rect = Rect{-hw, -hh, hw, hh};
		return;
	}
	RectObject::GetSelfBoundsForAnchor(rect);
}

bool SpriteObject::GetPivotOffset(float& dx, float& dy) const
{
	if (!fAnchorFrame)
	{
		return RectObject::GetPivotOffset(dx, dy);
	}
	// An untrimmed frame has no shift, so its stored offsets are not used.
	dx = fAnchorFrame->fTrimmed ? fAnchorFrame->fOffsetX : 0.f;
	dy = fAnchorFrame->fTrimmed ? fAnchorFrame->fOffsetY : 0.f;
	return true;
}

} // namespace Vyr
