/*
 * Sets up and tears down the renderer, opens and closes a frame, and turns changes of frustum,
 * viewport, scissor, target and masks into commands on the back buffer. State setters keep the new
 * value for their getters but send pending draws out before recording the change, so geometry
 * already gathered is drawn under the state it was inserted with. Render replays the front buffer
 * and hands its timings to the preparing side through atomics. SetCommandBuffers has to come
 * before Initialize and BeginFrame, which both use the back buffer.
 */
#include "Renderer/Vyr_Renderer.h"

#include "Renderer/Vyr_CommandBuffer.h"
#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_GeometryPool.h"
#include "Renderer/Vyr_GPUResource.h"
#include "Core/Vyr_Log.h"
#include "Renderer/Vyr_MatrixFunctions.h"
#include "Renderer/Vyr_MCPUResourceObserver.h"
#include "Renderer/Vyr_PreciseTime.h"
#include "Renderer/Vyr_RenderingStream.h"
#include "Renderer/Vyr_Texture.h"
#include "Renderer/Vyr_Uniform.h"

#include <cstring>

namespace Vyr
{

static constexpr unsigned kPoolMinimumSize = 1024;
// Marks the program's mask count as unknown. Being the largest uint32_t, it compares above every
// real count.
static constexpr uint32_t kNoProgramMaskCount = 0xFFFFFFFF;

// Binding slots shared with the back end. Mask matrices take slots 1 to 3, because PushMask uses
// the mask count itself as the slot; a larger kMaxMasks would run into the total time at 4.
enum
{
	kViewProjectionMatrixUniform = 0,
	kMaskMatrix0Uniform = 1,
	kTotalTimeUniform = 4,
	kDeltaTimeUniform = 5,
	kTexelSizeUniform = 6,
	kContentScaleUniform = 7,
};

Renderer::Statistics::Statistics()
{
	// Clearing raw bytes works only while the struct holds nothing but plain numbers; a member
	// with a constructor or a virtual method would rule it out.
	memset(this, 0, sizeof(*this));
}

void Renderer::Statistics::Log() const
{
	Vyr_Log("PrepTime(%3.2f) CPUTime(%3.2f) GPUTime(%3.2f)", fPreparationTime, fRenderTimeCPU, fRenderTimeGPU);
	Vyr_Log("\tDrawCount(%d) TriangleCount(%d) LineCount(%d)\n", (int)fDrawCallCount, (int)fTriangleCount, (int)fLineCount);
	Vyr_Log("\tResourceTimes (create, update, destroy) = (%3.2f, %3.2f, %3.2f)\n", fResourceCreateTime, fResourceUpdateTime, fResourceDestroyTime);
}

Renderer::Renderer(Vyr_Allocator* allocator) :
	fAllocator(allocator),
	fCPUResourceObserver(nullptr),
	fCreateQueue(allocator),
	fUpdateQueue(allocator),
	fDestroyQueue(allocator),
	fVertexPool(new GeometryPool(allocator, kPoolMinimumSize)),
	fCompactPool(new GeometryPool(allocator, kPoolMinimumSize, true)),
	fInstancePool(new GeometryPool(allocator, kPoolMinimumSize)),
	fFrontCommandBuffer(nullptr),
	fBackCommandBuffer(nullptr),
	fViewProjectionUniform(new Uniform(allocator, Uniform::kMat4)),
	fTotalTimeUniform(new Uniform(allocator, Uniform::kScalar)),
	fDeltaTimeUniform(new Uniform(allocator, Uniform::kScalar)),
	fTexelSizeUniform(new Uniform(allocator, Uniform::kVec4)),
	fContentScaleUniform(new Uniform(allocator, Uniform::kVec2)),
	fMaskCountIndex(0),
	fMaskCount(allocator),
	fCurrentProgramMaskCount(kNoProgramMaskCount),
	fWireframeEnabled(false),
	fStatisticsEnabled(false),
	fMaskOverflowWarned(false),
	fStatistics(),
	fStartTime(0),
	fViewport{0, 0, 0, 0},
	fScissor{0, 0, 0, 0},
	fScissorEnabled(false),
	fMultisampleEnabled(false),
	fFrameBufferObject(nullptr),
	fPrevious(),
	fBoundGeometry(nullptr),
	fOffset(0),
	fCount(0),
	fExtraCount(0),
	fIndexOffset(0),
	fIndexCount(0),
	fPendingDrawCount(0),
	fInsertionCount(0),
	fRenderDataLimit(0xFFFFFFFF),
	fSavedOffset(0),
	fSavedCount(0),
	fSavedExtraCount(0),
	fFormatBaseOffset(0),
	fWideBatchIndices(false),
	fCompactBatches(false),
	fNextBatchCompact(false),
	fCurrentMode(Geometry::kTriangleStrip),
	fWriteCursor(nullptr),
	fBatchGeometry(nullptr),
	fInstanceCursor(nullptr),
	fInstanceGeometry(nullptr),
	fContentScaleX(1.f),
	fContentScaleY(1.f),
	fTimeDependencyCount(0),
	fCaptureGroups(allocator),
	fCapturePairs(allocator),
	fDefaultBlockContents(allocator),
	fCurrentBlockContents(allocator),
	fPendingBlockContents(allocator),
	fStateBlocks(allocator),
	fDirtyBlocks(allocator),
	fCustomCommands(allocator),
	fCommandsGivenToBack(0),
	fStateBlocksDirty(false),
	fGeometryWriters(allocator),
	fLastGeometryWriterList(nullptr),
	fWritersAccepted(false),
	fOnlyDefaultWriter(false),
	fDefaultWriterList(false)
{
	memset(fViewMatrix, 0, sizeof(fViewMatrix));
	memset(fProjMatrix, 0, sizeof(fProjMatrix));
	// Level 0 has to exist from the start, as BeginFrame writes fMaskCount[0] without appending.
	fMaskCount.Append(0);
}

Renderer::~Renderer()
{
	delete fVertexPool;
	delete fCompactPool;
	delete fInstancePool;
	// GPU objects still waiting here will see no further swap, so they are destroyed by hand,
	// while the command buffers still exist.
	for (GPUResource* resource : fDestroyQueue)
	{
		resource->Destroy();
		delete resource;
	}
	delete fBackCommandBuffer;
	delete fFrontCommandBuffer;

	// The renderer's own uniforms must not queue work on a renderer that is going away.
	Uniform* uniforms[] = {fViewProjectionUniform, fTotalTimeUniform, fDeltaTimeUniform, fTexelSizeUniform, fContentScaleUniform};
	for (Uniform* uniform : uniforms)
	{
		uniform->ReleaseGPUResource();
		uniform->SetRenderer(nullptr);
		delete uniform;
	}
	delete fCPUResourceObserver;
}

void Renderer::SetCommandBuffers(CommandBuffer* front, CommandBuffer* back)
{
	fFrontCommandBuffer = front;
	fBackCommandBuffer = back;
}

void Renderer::Initialize()
{
	fBackCommandBuffer->Initialize();
	fFrontCommandBuffer->Initialize();
	// The back buffer is asked what it supports only after it has been initialized, and the
	// answers are kept for batching.
	fWideBatchIndices = fBackCommandBuffer->DrawsWideIndices();
	fCompactBatches = fBackCommandBuffer->DrawsCompactVertices();
}

void Renderer::BeginFrame(float totalTime, float deltaTime, const TimeTransform* defaultTimeTransform, float contentScaleX, float contentScaleY, bool)
{
	fContentScaleX = contentScaleX;
	fContentScaleY = contentScaleY;

	fPrevious = RenderData();

	fMaskCountIndex = 0;
	fOffset = fCount = fExtraCount = fIndexOffset = fIndexCount = fPendingDrawCount = 0;
	fCurrentMode = Geometry::kTriangleStrip;
	fWriteCursor = nullptr;
	fBatchGeometry = nullptr;
	fInstanceCursor = nullptr;
	fInstanceGeometry = nullptr;
	fBoundGeometry = nullptr;
	// Only the outermost level needs clearing; PushMaskCount zeroes each deeper level as it is
	// entered.
	fMaskCount[0] = 0;
	fInsertionCount = 0;
	fMaskOverflowWarned = false;

	SetGeometryWriters(nullptr, 1);

	fStatistics = Statistics();
	if (fStatisticsEnabled)
	{
		fStartTime = Vyr_GetPreciseAbsoluteTime();
	}

	fTotalTimeUniform->SetValue(totalTime);
	QueueCreateIfNeeded(fTotalTimeUniform);
	fBackCommandBuffer->BindUniform(fTotalTimeUniform, kTotalTimeUniform);
	fContentScaleUniform->SetValue(contentScaleX, contentScaleY);
	QueueCreateIfNeeded(fContentScaleUniform);
	fBackCommandBuffer->BindUniform(fContentScaleUniform, kContentScaleUniform);
	fDeltaTimeUniform->SetValue(deltaTime);
	QueueCreateIfNeeded(fDeltaTimeUniform);
	fBackCommandBuffer->BindUniform(fDeltaTimeUniform, kDeltaTimeUniform);

	fBackCommandBuffer->ClearUserUniforms();
	fBackCommandBuffer->PrepareTimeTransforms(defaultTimeTransform);

	// State is normally recorded only when it differs from fPrevious, which was just reset to
	// defaults. Sending the blend state outright makes the device agree with those defaults,
	// whatever the last frame left behind.
	fBackCommandBuffer->SetBlendEnabled(RenderTypes::kDisabledEquation != fPrevious.fBlendEquation);
	fBackCommandBuffer->SetBlendFunction(fPrevious.fBlendMode);
	fBackCommandBuffer->SetBlendEquation(fPrevious.fBlendEquation);

	fTimeDependencyCount = 0;
}

void Renderer::EndFrame()
{
	// The last batch has to be recorded before the state blocks are restored, or it would be drawn
	// with the restored contents.
	IssuePendingDraw();
	RestoreStateBlocks();
	fStatistics.fPreparationTime = fStatisticsEnabled
		? Vyr_PreciseAbsoluteToMilliseconds(Vyr_GetPreciseAbsoluteTime() - fStartTime)
		: 0.f;
}

void Renderer::CaptureFrameBuffer(RenderingStream& stream, BufferBitmap& bitmap, int x, int y, int width, int height)
{
	stream.ReadFrameBuffer(bitmap, x, y, width, height);
}

Renderer::Statistics Renderer::GetFrameStatistics() const
{
	Statistics statistics = fStatistics;
	// Relaxed order is enough because each time stands alone and guards no other data; the two may
	// come from different frames.
	statistics.fRenderTimeCPU = fRenderTimeCPU.load(std::memory_order_relaxed);
	statistics.fRenderTimeGPU = fRenderTimeGPU.load(std::memory_order_relaxed);
	return statistics;
}

// Replays the front buffer and publishes the timings for GetFrameStatistics. The GPU time is
// whatever Execute returns, while the CPU time spans the call and is stored as 0 when statistics
// are off.
void Renderer::Render()
{
	const uint64_t start = fStatisticsEnabled ? Vyr_GetPreciseAbsoluteTime() : 0;
	fRenderTimeGPU.store(fFrontCommandBuffer->Execute(fStatisticsEnabled), std::memory_order_relaxed);
	fRenderTimeCPU.store(fStatisticsEnabled ? Vyr_PreciseAbsoluteToMilliseconds(Vyr_GetPreciseAbsoluteTime() - start) : 0.f,
		std::memory_order_relaxed);
}

void Renderer::BeginDrawing()
{
	fBackCommandBuffer->BeginDrawing();
}

void Renderer::GetFrustum(float* viewMatrix, float* projectionMatrix) const
{
	memcpy(viewMatrix, fViewMatrix, sizeof(fViewMatrix));
	memcpy(projectionMatrix, fProjMatrix, sizeof(fProjMatrix));
}

void Renderer::SetFrustum(const float* viewMatrix, const float* projectionMatrix)
{
	memcpy(fViewMatrix, viewMatrix, sizeof(fViewMatrix));
	memcpy(fProjMatrix, projectionMatrix, sizeof(fProjMatrix));
	// The product below overwrites the uniform's data in place, so draws gathered under the old
	// matrices have to go out first.
	IssuePendingDraw();
	Multiply4x4(fProjMatrix, fViewMatrix, fViewProjectionUniform->GetData());
	fViewProjectionUniform->Invalidate();
	QueueCreateIfNeeded(fViewProjectionUniform);
	fBackCommandBuffer->BindUniform(fViewProjectionUniform, kViewProjectionMatrixUniform);
}

void Renderer::GetViewport(int& x, int& y, int& width, int& height) const
{
	x = fViewport[0];
	y = fViewport[1];
	width = fViewport[2];
	height = fViewport[3];
}

void Renderer::SetViewport(int x, int y, int width, int height)
{
	fViewport[0] = x;
	fViewport[1] = y;
	fViewport[2] = width;
	fViewport[3] = height;
	IssuePendingDraw();
	fBackCommandBuffer->SetViewport(x, y, width, height);
}

void Renderer::GetScissor(int& x, int& y, int& width, int& height) const
{
	x = fScissor[0];
	y = fScissor[1];
	width = fScissor[2];
	height = fScissor[3];
}

// Takes the rectangle in content coordinates and projects two opposite corners through the current
// view-projection and viewport size to get window pixels. Set the frustum and viewport first:
// changing them later does not recompute the region. GetScissor returns the unprojected values.
void Renderer::SetScissor(int x, int y, int width, int height)
{
	fScissor[0] = x;
	fScissor[1] = y;
	fScissor[2] = width;
	fScissor[3] = height;

	const float* viewProjection = fViewProjectionUniform->GetData();
	const float corner0[4] = {(float)x, (float)y, 0.f, 1.f};
	const float corner1[4] = {(float)(x + width), (float)(y + height), 0.f, 1.f};
	float clip0[4], clip1[4], window0[2], window1[2];
	MultiplyVec4Mat4(corner0, viewProjection, clip0);
	MultiplyVec4Mat4(corner1, viewProjection, clip1);
	ClipToWindow(clip0, fViewport[2], fViewport[3], window0);
	ClipToWindow(clip1, fViewport[2], fViewport[3], window1);

	IssuePendingDraw();
	// The projection may flip y, so the lower edge is the smaller of the two and the height loses
	// its sign. Corners at y 300 and 100 give a minimum of 100 and a difference of -200, recorded
	// as height 200.
	const float minY = window0[1] < window1[1] ? window0[1] : window1[1];
	const float height1 = window1[1] - window0[1];
	fBackCommandBuffer->SetScissorRegion((int)window0[0], (int)minY, (int)(window1[0] - window0[0]), (int)(height1 < 0.f ? -height1 : height1));
}

void Renderer::SetScissorEnabled(bool enabled)
{
	fScissorEnabled = enabled;
	IssuePendingDraw();
	fBackCommandBuffer->SetScissorEnabled(enabled);
}

void Renderer::SetMultisampleEnabled(bool enabled)
{
	fMultisampleEnabled = enabled;
	IssuePendingDraw();
	fBackCommandBuffer->SetMultisampleEnabled(enabled);
}

void Renderer::SetFrameBufferObject(FrameBufferObject* fbo)
{
	fFrameBufferObject = fbo;
	FlushBatch();
	if (fbo)
	{
		// The texture is queued ahead of the frame buffer object that renders into it.
		QueueCreateIfNeeded(fbo->GetTexture());
		QueueCreateIfNeeded(fbo);
	}
	fBackCommandBuffer->BindFrameBufferObject(fbo, false);
}

void Renderer::Clear(float r, float g, float b, float a, const ExtraClearOptions* options)
{
	IssuePendingDraw();
	// Depth and stencil are cleared only on request, and their commands precede the colour clear,
	// which is recorded in every case.
	if (options)
	{
		if (options->fClearDepth)
		{
			fBackCommandBuffer->ClearDepth(options->fDepthClearValue);
		}
		if (options->fClearStencil)
		{
			fBackCommandBuffer->ClearStencil(options->fStencilClearValue);
		}
	}
	fBackCommandBuffer->Clear(r, g, b, a);
}

// Masks

void Renderer::WarnMaskOverflow()
{
	if (!fMaskOverflowWarned)
	{
		fMaskOverflowWarned = true;
		Vyr_Log("WARNING: Masks nested deeper than %d are ignored.\n", (int)kMaxMasks);
	}
}

// Adds a mask at the current level. A push beyond kMaxMasks is still counted, though it binds
// nothing, so that its PopMask stays matched: a fourth push makes the count 4, and the pop returns
// it to 3 with the first three masks still bound.
void Renderer::PushMask(Texture* maskTexture, Uniform* maskMatrix)
{
	IssuePendingDraw();
	const int count = ++fMaskCount[fMaskCountIndex];
	if (count > kMaxMasks)
	{
		// Slots past the third mask belong to the time uniform and the wireframe variant.
		WarnMaskOverflow();
		return;
	}
	QueueCreateIfNeeded(maskTexture);
	// The count has already been raised, so the first mask gets texture unit 2 and matrix slot 1,
	// and the third gets unit 4 and slot 3.
	fBackCommandBuffer->BindTexture(maskTexture, (unsigned)count + 1);
	QueueCreateIfNeeded(maskMatrix);
	fBackCommandBuffer->BindUniform(maskMatrix, (unsigned)count);
	fPrevious.fMaskTexture = maskTexture;
	fPrevious.fMaskUniform = maskMatrix;
	if (fStatisticsEnabled)
	{
		++fStatistics.fTextureBindCount;
		++fStatistics.fUniformBindCount;
	}
}

void Renderer::PopMask()
{
	int& count = fMaskCount[fMaskCountIndex];
	if (count <= 0)
	{
		Vyr_Log("WARNING: Renderer::PopMask without a matching PushMask is ignored.\n");
		return;
	}
	--count;
	// A program chosen for more masks than remain no longer fits, so its count is forgotten. With
	// a program count of 2, popping down to 1 resets it, and without wireframe GetVersionCode then
	// answers -1.
	if ((uint32_t)count < fCurrentProgramMaskCount)
	{
		fCurrentProgramMaskCount = kNoProgramMaskCount;
	}
}

// Starts a nested mask count at zero, leaving the outer one untouched until PopMaskCount returns
// to it. Entries are never removed, so a level reached before is reused rather than appended.
void Renderer::PushMaskCount()
{
	++fMaskCountIndex;
	if (fMaskCountIndex >= fMaskCount.Length())
	{
		fMaskCount.Append(0);
	}
	fMaskCount[fMaskCountIndex] = 0;
}

void Renderer::PopMaskCount()
{
	if (fMaskCountIndex <= 0)
	{
		Vyr_Log("WARNING: Renderer::PopMaskCount without a matching PushMaskCount is ignored.\n");
		return;
	}
	--fMaskCountIndex;
}

// Picks the program variant by mask count, with wireframe overriding it. A count of 2 with
// addingMask gives 3; a count of 3 with addingMask gives 4, which exceeds kMaxMasks and yields -1,
// as does an unknown count.
int Renderer::GetVersionCode(bool addingMask) const
{
	if (fWireframeEnabled)
	{
		return Program::kWireframe;
	}
	const int version = (int)fCurrentProgramMaskCount + (addingMask ? 1 : 0);
	return (fCurrentProgramMaskCount == kNoProgramMaskCount || version > kMaxMasks) ? -1 : version;
}

void Renderer::TallyTimeDependency(bool usesTime)
{
	if (usesTime)
	{
		++fTimeDependencyCount;
	}
}

bool Renderer::HasFramebufferBlit(bool* canScale) const
{
	return fBackCommandBuffer->HasFramebufferBlit(canScale);
}

void Renderer::GetVertexAttributes(VertexAttributeSupport& support) const
{
	fBackCommandBuffer->GetVertexAttributes(support);
}

} // namespace Vyr
