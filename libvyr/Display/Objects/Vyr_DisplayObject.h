// Vyr::DisplayObject: the abstract node of the retained display list. It caches its
// transform to content space and its bounds there, and dirty bits drive the update.
#pragma once

#include "Display/Geometry/Vyr_Matrix.h"
#include "Display/Geometry/Vyr_Transform.h"

#include "Core/Vyr_Allocator.h"
#include "Core/Vyr_Rect.h"
#include "Core/Vyr_String.h"
#include "Lua/Vyr_LuaProxyVTable.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

struct lua_State;

namespace Vyr
{

class BitmapMask;
class CPUResource;
class Display;
class DisplayObjectExtensions;
class GroupObject;
class LuaProxy;
class LuaUserdataProxy;
class MEvent;
class Renderer;
class StageObject;
class Uniform;

// Its Lua side (proxy, property tables, listener calls) is in the *Lua.cpp files beside it.
class DisplayObject : public LuaProxyOwner
{
public:
	enum DirtyFlags : uint16_t
	{
		kGeometryFlag = 0x0001,
		kPaintFlag = 0x0002,
		kColorFlag = 0x0004,
		kStageMatrixFlag = 0x0008,
		kProgramFlag = 0x0010,
		// Set by nothing now; still counted as pending render work, cleared by a shape's or line's Prepare.
		kSpareFlag = 0x0020,
		kMaskFlag = 0x0040,
		kStageBoundsFlag = 0x0080,
		kContainerFlag = 0x0100,

		kTransformFlags = kGeometryFlag | kStageMatrixFlag | kStageBoundsFlag,
		kDefaultFlags = 0x001F,
		kRenderDirtyMask = 0x017F,
	};

	enum Properties : uint16_t
	{
		kIsVisible = 0x0001,
		kIsHitTestable = 0x0002,
		kIsInHitList = 0x0004,
		kIsForceDraw = 0x0008,
		kIsHitTestMasked = 0x0010,
		kIsOffscreen = 0x0020,
		kIsUpdatingFromPhysics = 0x0040,
		kIsV1Compatibility = 0x0080,
		kIsUsingReferencePoint = 0x0100,
		kIsAnchorChildren = 0x0200,
		kIsRenderedOffscreen = 0x0400,
		// Set while the orphanage finalizes and deletes the object: it cannot be inserted.
		kIsBeingReleased = 0x0800,
		kSkipsCulling = 0x1000,
		kSkipsHitTesting = 0x2000,
		// A plain rectangle or image (RectObject itself): its update may run beside its siblings'.
		kIsPlainRect = 0x4000,
	};

	enum ListenerMask : uint8_t
	{
		kTouchListener = 0x01,
		kTapListener = 0x02,
		kSpriteListener = 0x04,
		kMouseListener = 0x08,
		kFinalizeListener = 0x10,
		kCollisionListener = 0x20,
		kPreCollisionListener = 0x40,
		kPostCollisionListener = 0x80,
	};

	enum GeometricProperty
	{
		kOriginX = 0,
		kOriginY,
		kScaleX,
		kScaleY,
		kRotation,
		kWidth,
		kHeight,
		kContentWidth,
		kContentHeight,
	};

	// Kinds of the mask's own transform.
	enum MaskGeometricProperty
	{
		kMaskOriginX = 0,
		kMaskOriginY,
		kMaskScaleX,
		kMaskScaleY,
		kMaskRotation,
	};

	static int ListenerMaskForEventName(const char* name);

	explicit DisplayObject(Vyr_Allocator* allocator);
	virtual ~DisplayObject();

	DisplayObject(const DisplayObject&) = delete;
	DisplayObject& operator=(const DisplayObject&) = delete;

	// The per-frame update; true when the stage matrix was recomputed.
	virtual bool UpdateTransform(const Matrix& parentToContent);
	virtual void Prepare(const Display& display);
	// Inline, so that a caller that knows the object's own is this one moves it without a call.
	virtual void Translate(float dx, float dy)
	{
		if (std::fabs(dx) < FLT_EPSILON && std::fabs(dy) < FLT_EPSILON)
		{
			return;
		}
		fTransform.Translate(dx, dy);
		if (fExtensions)
		{
			MoveBody(false);
		}
		Invalidate(kGeometryFlag | kStageMatrixFlag | kMaskFlag);
	}
	virtual void Draw(Renderer& renderer) const = 0;
	virtual void GetSelfBounds(Rect& rect) const = 0;
	virtual void GetSelfBoundsForAnchor(Rect& rect) const { GetSelfBounds(rect); }
	virtual void Finalize(lua_State* L);
	virtual bool GetTrimmedFrameOffset(float& dx, float& dy, bool always) const { return false; }
	virtual bool GetPivotOffset(float& dx, float& dy) const { return GetTrimmedFrameOffset(dx, dy, false); }
	virtual bool HitTest(float contentX, float contentY) { return false; }
	virtual void DidUpdateTransform(Matrix& srcToDst) {}
	virtual void Scale(float sx, float sy, bool isNewValue);
	virtual void Rotate(float deltaDegrees);
	virtual void OnBecameOffscreen() {}
	virtual void OnBecomingOnscreen() {}
	virtual bool CanCull() const { return true; }
	// Starts loading what the frame's passes will read of the object's own allocations:
	// step 0 what the object points to, step 1 what those point to. A hint only.
	virtual void PrefetchFrameData(int step) const {}
	// Whether the group's transform update may prepare the object right after updating it
	// (see GroupObject::PrepareWithUpdate): true where Prepare reads nothing but the object's
	// own state, its transform and alpha, so that it gives what the later pass would.
	virtual bool CanPrepareWithTransform() const { return false; }
	virtual bool CanHitTest() const { return true; }
	void InitProxy(lua_State* L) override;
	LuaProxy* GetProxy() const override { return fProxy; }
	void ReleaseProxy() override;
	const LuaProxyVTable* GetProxyExtensionTable() const override;
	// The class's property table, which the proxy is made with.
	virtual const LuaProxyVTable& GetProxyVTable() const;
	virtual void AddedToParent(lua_State* L, GroupObject* parent) {}
	virtual void RemovedFromParent(lua_State* L, GroupObject* parent) {}
	virtual void SendMessage(const char* message, const void* data, uint32_t size) {}
	virtual GroupObject* AsGroupObject() { return nullptr; }
	virtual const GroupObject* AsGroupObject() const { return nullptr; }
	virtual void DidSetMask(BitmapMask* mask, Uniform* uniform) {}
	virtual void WillDraw(Renderer& renderer) const {}
	virtual void DidDraw(Renderer& renderer) const {}
	virtual void SetSelfBounds(float width, float height);
	virtual bool ShouldOffsetWithAnchor() const;
	virtual void SetV1Compatibility(bool on);

	void Invalidate(uint16_t bits);
	void InvalidateDisplay();
	StageObject* GetStage();
	const StageObject* GetStage() const;
	void QueueRelease(CPUResource* resource);
	// Lua objects of paints, paths and effect data, invalidated later by the scene.
	void QueueReleaseProxy(LuaUserdataProxy* proxy);

	GroupObject* GetParent() const { return fParent; }
	void SetParent(GroupObject* parent);

	bool IsProperty(uint16_t mask) const { return (fProperties & mask) != 0; }
	// A legacy reference point in use: scripts' x and y are offset by the anchor.
	bool UsesScriptOffset() const
	{
		return IsProperty(kIsV1Compatibility) && IsProperty(kIsUsingReferencePoint);
	}
	// The same, from the transform's copy (SetProperty keeps it): on the line of x and y, so
	// that a script's read of x reads no other line of the object.
	bool HasScriptOffset() const { return fTransform.IsScriptOffset(); }
	void SetProperty(uint16_t mask, bool on);
	uint16_t GetDirtyFlags() const { return fDirtyFlags; }
	bool IsDirty(uint16_t mask) const { return (fDirtyFlags & mask) != 0; }
	void SetDirty(uint16_t mask) { fDirtyFlags |= mask; }
	void ClearDirty(uint16_t mask) { fDirtyFlags &= ~mask; }

	bool IsVisible() const { return IsProperty(kIsVisible); }
	void SetVisible(bool on);
	bool IsHitTestMasked() const { return IsProperty(kIsHitTestMasked); }
	void SetHitTestMasked(bool on);
	bool IsHitTestable() const { return IsProperty(kIsHitTestable); }
	void SetHitTestable(bool on) { SetProperty(kIsHitTestable, on); }
	void SetUpdatingFromPhysics(bool on) { SetProperty(kIsUpdatingFromPhysics, on); }
	void SetAnchorChildren(bool on);
	bool IsOffscreen() const { return IsProperty(kIsOffscreen); }

	uint8_t GetAlpha() const { return fAlpha; }
	void SetAlpha(uint8_t alpha);
	uint8_t GetCumulativeAlpha() const { return fCumulativeAlpha; }
	void UpdateCumulativeAlpha(uint8_t parentCumulativeAlpha);
	// A shift in place of a division by 255: an opaque parent passes the alpha on unchanged.
	uint8_t CumulativeAlphaUnder(uint8_t parentCumulativeAlpha) const
	{
		return parentCumulativeAlpha == 255 ? fAlpha : uint8_t((unsigned(fAlpha) * parentCumulativeAlpha) >> 8);
	}

	// Takes part in the transform update and preparation.
	bool ShouldUpdate() const;
	bool ShouldDraw() const;
	bool ShouldHitTest() const;
	bool HasPendingWork() const { return IsDirty(kRenderDirtyMask); }

	float GetAnchorX() const { return fAnchorOffsetX + 0.5f; }
	float GetAnchorY() const { return fAnchorOffsetY + 0.5f; }
	void SetAnchorX(float value);
	void SetAnchorY(float value);
	void SetReferencePoint(int index);
	void ResetReferencePoint();
	Vertex2 GetAnchorOffset() const;
	Matrix GetLocalMatrix() const;

	const Rect& StageBounds();
	void UpdateStageBounds();
	void CullOffscreen(const Rect& screenBounds);
	const Rect& GetCachedStageBounds() const { return fStageBounds; }

	float GetGeometricProperty(int kind) const;
	void SetGeometricProperty(int kind, float value);
	// SetGeometricProperty's commonest case, inline for scripts' writes: a move along x or y
	// of an object without a physics body from a finite position. False, having done nothing,
	// for any other. Translate stays virtual (extension objects hear of moves) unless the
	// caller knows the object's own is DisplayObject's, which is then called inline.
	bool MoveWithoutBody(bool isX, float value, bool ownTranslate = false)
	{
		const float old = isX ? fTransform.GetX() : fTransform.GetY();
		if (fExtensions || !std::isfinite(old))
		{
			return false;
		}
		if (value != old)
		{
			const float dx = isX ? value - old : 0;
			const float dy = isX ? 0 : value - old;
			ownTranslate ? DisplayObject::Translate(dx, dy) : Translate(dx, dy);
		}
		return true;
	}
	// 0 without a mask; setting does nothing without one.
	float GetMaskGeometricProperty(int kind) const;
	void SetMaskGeometricProperty(int kind, float value);

	BitmapMask* GetMask() const { return fMask; }
	Uniform* GetMaskUniform() const { return fMaskUniform; }
	// Takes ownership of the mask; null removes the current one.
	void SetMask(Vyr_Allocator* allocator, BitmapMask* mask);
	// Maps a content point to the unit square of the mask image.
	static Matrix MaskTextureMatrix(const Matrix& stageMatrix, BitmapMask& mask);
	static void UpdateMaskUniform(Uniform& uniform, const Matrix& stageMatrix, BitmapMask& mask);

	void LocalToContent(Vertex2& point) const;
	bool ContentToLocal(Vertex2& point) const;

	const Matrix& GetStageMatrix() const { return fStageMatrix; }
	const Transform& GetTransform() const { return fTransform; }
	void SetTransform(const Transform& transform);

	const void* GetFocusId() const { return fFocusId; }
	void SetFocusId(const void* id) { fFocusId = id; }
	uint8_t GetListenerMask() const { return fListenerMask; }
	bool HasListener(uint8_t mask) const { return (fListenerMask & mask) != 0; }
	void SetHasListener(uint8_t mask, bool on);
	const char* GetClassName() const { return fClassName; }
	// The name scripts see as "_type" (a text that outlives the object); the display library
	// names a plug-in's image from a file as it names its own.
	void SetClassName(const char* name) { fClassName = name; }

	// The calling Lua code's position, "file:line: "; empty when the caller is not Lua code.
	static std::string CallerPosition(lua_State* L);
	// The same into buffer, cut to its size; false (and buffer empty) when there is none.
	static bool CallerPosition(lua_State* L, char* buffer, size_t size);
	// Where the proxy was made and where a script last set a property; null until known.
	const char* GetDefinedAt() const { return fDefinedAt; }
	const char* GetLastChangeAt() const;
	// An empty or null position keeps the stored one.
	void SetDefinedAt(const char* position);
	void SetLastChangeAt(const char* position);
	// The last change as a chunk name (a text that outlives the object) and a line: the
	// position text is made from them when it is read, so that writes in a loop copy nothing.
	void SetLastChangeFrom(const char* chunkName, int line)
	{
		if (chunkName && line > 0)
		{
			fLastChangeChunk = chunkName;
			fLastChangeLine = line;
		}
	}

	// Makes the physics record on first use; true when the object has one afterwards.
	bool InitExtensions();
	void ReleaseExtensions();
	DisplayObjectExtensions* GetExtensions() const { return fExtensions; }

	// Calls the proxy table's "addEventListener"(name, listener) when the value at the
	// listener index is a listener for the name; errors are reported, not raised.
	// True when the call was made and succeeded.
	bool AddEventListener(lua_State* L, const char* name, int listener) const;
	// Calls the proxy table's "dispatchEvent" with the event; 0 without a proxy.
	int DispatchEvent(lua_State* L, const MEvent& event, int resultCount) const;
	// True when a listener answered true or its call failed.
	bool DispatchEventWithTarget(lua_State* L, const MEvent& event) const;

	Vyr_Allocator* GetAllocator() const { return fAllocator; }

protected:
	// For GroupObject's constructor.
	void MarkAsGroup() { fIsGroup = true; }
	Transform& GetTransformRef() { return fTransform; }
	// Sets the bounds bit on the object and on ancestors that lack it.
	void PropagateBoundsFlag();
	void PropagateBoundsFlag(const StageObject* stage);
	// The first offscreen root above (or this), or the top of the tree.
	const DisplayObject* TopOfTree() const;

private:
	// Invalidate's marks for an object that is not a stage's own child; apart, so that the
	// commoner case saves no registers for this one's calls.
	__attribute__((noinline)) void InvalidateBelowStage(uint16_t bits);
	// The object's own part of PropagateBoundsFlag.
	void MarkOwnBounds();
	// Places the physics body where the transform now is, when the world may be changed.
	// Called only for an object with extensions: most have none.
	void MoveBody(bool withRotation);
	// Either anchor: offset is fAnchorOffsetX or fAnchorOffsetY.
	void SetAnchorOffset(float& offset, float value);
	String& LastChangeText() const;

	// Ordered so that a pass over many objects touches as few cache lines of each as it
	// can. The first 64 bytes are what every pass reads (flags, parent, mask, anchor and
	// stage matrix with the vtable pointer); the next are what a script's property write
	// reads (the physics record, the last change, then the transform, whose flags and
	// position come first: 32 bytes in all); then the bounds.
	uint16_t fDirtyFlags;
	uint16_t fProperties;
	uint8_t fAlpha;
	uint8_t fCumulativeAlpha;
	uint8_t fListenerMask;
	// A GroupObject: GetStage, on the way of every property write, then asks no virtual.
	bool fIsGroup;
	GroupObject* fParent;
	BitmapMask* fMask;
	float fAnchorOffsetX;
	float fAnchorOffsetY;
	Matrix fStageMatrix;
	DisplayObjectExtensions* fExtensions;
	mutable const char* fLastChangeChunk = nullptr;
	int fLastChangeLine = 0;
	mutable Transform fTransform;
	Rect fStageBounds;
	Vyr_Allocator* fAllocator;
	LuaProxy* fProxy;
	const void* fFocusId;
	const char* fClassName;
	// Shared by every object made on the same line (a loop makes thousands); null when unknown.
	const char* fDefinedAt;
	// Made when a position text is set or read: most objects' are never asked for.
	mutable String* fLastChangeAt;
	Uniform* fMaskUniform;
};

} // namespace Vyr
