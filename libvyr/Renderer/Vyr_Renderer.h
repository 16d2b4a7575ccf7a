#pragma once

// The device-independent renderer: batches each frame's draws, records only the state
// that changes into the back command buffer, runs the resource queues at the swap and
// replays the front buffer. A back end supplies the buffers and the GPU resources.

#include "Core/Vyr_Array.h"
#include "Renderer/Vyr_Geometry.h"
#include "Renderer/Vyr_GeometryWriter.h"
#include "Core/Vyr_PtrArray.h"
#include "Core/Vyr_Rect.h"
#include "Renderer/Vyr_RenderData.h"
#include "orvane/OrvaneRendererRecords.h"

#include <atomic>
#include <cstdint>

namespace Vyr
{

class BufferBitmap;
class CPUResource;
class CommandBuffer;
class FormatExtensionList;
class FrameBufferObject;
class GPUResource;
class GeometryPool;
class MCPUResourceObserver;
class RenderingStream;
class ShaderData;
class Texture;
class TimeTransform;
class Uniform;
struct VertexAttributeSupport;

class Renderer
{
public:
	enum
	{
		kMaxMasks = 3
	};

	struct Statistics
	{
		Statistics();
		void Log() const;

		float fResourceCreateTime;
		float fResourceUpdateTime;
		float fResourceDestroyTime;
		float fPreparationTime;
		float fRenderTimeCPU;
		float fRenderTimeGPU;
		unsigned fDrawCallCount;
		unsigned fTriangleCount;
		unsigned fLineCount;
		unsigned fGeometryBindCount;
		unsigned fProgramBindCount;
		unsigned fTextureBindCount;
		unsigned fUniformBindCount;
	};

	struct ExtraClearOptions
	{
		bool fClearDepth;
		bool fClearStencil;
		float fDepthClearValue;
		uint32_t fStencilClearValue;
	};

	// Lets effect callbacks add geometry writers for the draw they surround.
	class GeometryWriterRAII
	{
	public:
		explicit GeometryWriterRAII(Renderer& renderer);
		~GeometryWriterRAII();

	private:
		Renderer& fRenderer;
	};

public:
	explicit Renderer(Vyr_Allocator* allocator);
	virtual ~Renderer();

	Renderer(const Renderer&) = delete;
	Renderer& operator=(const Renderer&) = delete;

	virtual void Initialize();
	virtual void BeginFrame(float totalTime, float deltaTime, const TimeTransform* defaultTimeTransform, float contentScaleX, float contentScaleY, bool isCapture = false);
	virtual void EndFrame();
	virtual void CaptureFrameBuffer(RenderingStream& stream, BufferBitmap& bitmap, int x, int y, int width, int height);

	// The back end's GPU counterpart of a resource, or null when it cannot make one.
	virtual GPUResource* Create(CPUResource* resource) = 0;

	void Swap();
	void Render();
	void BeginDrawing();

	void GetFrustum(float* viewMatrix, float* projectionMatrix) const;
	void SetFrustum(const float* viewMatrix, const float* projectionMatrix);
	void GetViewport(int& x, int& y, int& width, int& height) const;
	void SetViewport(int x, int y, int width, int height);
	void GetScissor(int& x, int& y, int& width, int& height) const;
	void SetScissor(int x, int y, int width, int height);
	bool GetScissorEnabled() const { return fScissorEnabled; }
	void SetScissorEnabled(bool enabled);
	bool GetMultisampleEnabled() const { return fMultisampleEnabled; }
	void SetMultisampleEnabled(bool enabled);
	FrameBufferObject* GetFrameBufferObject() const { return fFrameBufferObject; }
	void SetFrameBufferObject(FrameBufferObject* fbo);

	void Clear(float r, float g, float b, float a, const ExtraClearOptions* options = nullptr);

	void Insert(const RenderData* data, const ShaderData* shaderData = nullptr);

	// Where a run of four-vertex strips goes that joins the pending draw with its state.
	// Filled by ReserveQuads; WriteQuads fills the room before the renderer is called again.
	struct QuadSlots
	{
		Geometry::Vertex* fVertices;
		Geometry::CompactVertex* fCompactVertices;
		Geometry::Index* fIndices;
		uint32_t* fWideIndices;
		// The record number the run's first index names.
		unsigned fFirstRecord;
	};
	// Books up to count quads drawn with data's state, each a four-vertex strip whose vertices
	// are compact, as that many Inserts would have, and returns how many it booked: 0 when
	// an Insert of data would not join the pending draw, or fewer where the draw's indices,
	// the batch or the render-data limit end.
	unsigned ReserveQuads(const RenderData& data, unsigned count, QuadSlots& slots);
	// Writes quads [first, first + count) of a booked run from their vertices as CompactQuad
	// wrote them, four a quad; only writes the slots, so any thread may write its own quads.
	static void WriteQuads(const QuadSlots& slots, unsigned first, unsigned count, const Geometry::CompactVertex* vertices);
	// A four-vertex strip with compact vertices, as WriteQuads takes it.
	static void CompactQuad(const Geometry& geometry, Geometry::CompactVertex* to);

	void PushMask(Texture* maskTexture, Uniform* maskMatrix);
	void PopMask();
	void PushMaskCount();
	void PopMaskCount();

	int GetVersionCode(bool addingMask) const;

	void QueueCreate(CPUResource* resource);
	void QueueUpdate(CPUResource* resource);
	void QueueDestroy(GPUResource* resource);
	// Drops a resource from the create and update queues (it is going away).
	void ForgetQueued(CPUResource* resource);
	void ReleaseGPUResources();
	void SetCPUResourceObserver(MCPUResourceObserver* observer);

	void TallyTimeDependency(bool usesTime);
	int GetTimeDependencyCount() const { return fTimeDependencyCount; }

	bool GetWireframeEnabled() const { return fWireframeEnabled; }
	void SetWireframeEnabled(bool enabled) { fWireframeEnabled = enabled; }
	bool GetStatisticsEnabled() const { return fStatisticsEnabled; }
	void SetStatisticsEnabled(bool enabled) { fStatisticsEnabled = enabled; }
	// The frame's figures, with the render times of the last frame the GL thread executed.
	Statistics GetFrameStatistics() const;
	uint32_t GetMaximumRenderDataCount() const { return fRenderDataLimit; }
	void SetMaximumRenderDataCount(uint32_t count) { fRenderDataLimit = count; }

	bool HasFramebufferBlit(bool* canScale) const;
	void GetVertexAttributes(VertexAttributeSupport& support) const;

	// What the back end's context can do; a renderer without one answers neutrally.
	virtual int GetMaxTextureSize() const { return 0; }
	virtual const char* GetGlString(const char*) const { return nullptr; }
	virtual bool GetGpuSupportsHighPrecisionFragmentShaders() const { return false; }
	virtual int GetMaxUniformVectorsCount() const { return 0; }
	virtual int GetMaxVertexTextureUnits() const { return 0; }

	// Plug-in hooks
	uint16_t AddCustomCommand(const OrvaneCommand& command);
	bool IssueCustomCommand(unsigned short index, const void* data, unsigned size);
	uint16_t AddStateBlock(const OrvaneStateBlock& block);
	bool GetStateBlockInfo(unsigned short index, unsigned char*& bytes, unsigned& size, bool forWriting);
	void SetGeometryWriters(const GeometryWriter* writers, unsigned count);
	bool AddGeometryWriter(const GeometryWriter& writer, bool mustBeLast);
	void WriteGeometry(void* destination, const void* source, unsigned stride, unsigned first, unsigned count, unsigned short mask) const;
	void InsertCaptureRect(FrameBufferObject* fbo, Texture* texture, const Rect& source, const Rect& destination);

	CommandBuffer* GetBackCommandBuffer() const { return fBackCommandBuffer; }
	CommandBuffer* GetFrontCommandBuffer() const { return fFrontCommandBuffer; }
	Vyr_Allocator* GetAllocator() const { return fAllocator; }
	const GeometryPool& GetVertexPool() const { return *fVertexPool; }

protected:
	// The subclass makes the two buffers; the renderer owns them from then on.
	void SetCommandBuffers(CommandBuffer* front, CommandBuffer* back);

private:
	struct StateBlockRecord
	{
		OrvaneStateBlockCallback fStateDirty;
		OrvaneStateBlockCallback fRestore;
		void* fUserData;
		uint32_t fOffset;
		uint32_t fSize;
		bool fHasDefault;
	};

	struct RectPair
	{
		Rect fSource;
		Rect fDestination;
	};

	struct CaptureGroup
	{
		FrameBufferObject* fFrameBufferObject;
		Texture* fTexture;
		int32_t fFirstPair;
	};

	struct CapturePair
	{
		RectPair fRects;
		int32_t fNext;
	};

	uint32_t CurrentMaskCount() const { return (uint32_t)fMaskCount[fMaskCountIndex]; }
	uint32_t MaskCountWith(bool extraMask);
	void WarnMaskOverflow();

	void IssuePendingDraw();
	void UpdateBatch(bool spaceFits, bool previousStoredOnGPU, unsigned size);
	void FlushBatch();
	bool AppendsToPendingBatch(const RenderData& data, unsigned vertexCount) const;
	bool IndexRangeFits(unsigned records, unsigned extraCount) const;
	void GrowBatch(unsigned space);
	void ReserveIndices(unsigned count);
	void CopyPlain(const Geometry* geometry, unsigned extraCount);
	void CopyIndexed(const Geometry* geometry, unsigned extraCount, unsigned formatBase);
	void AppendQuad(const Geometry* geometry);
	void CopyCompact(const Geometry* geometry);
	template <typename T>
	static void WriteBatchIndices(T* out, const Geometry* geometry, unsigned first, unsigned count);
	void CopyVertices(const Geometry* geometry, unsigned extraCount, unsigned vertexCount);
	void CopyWireframe(const Geometry* geometry, unsigned extraCount);
	void CopyOne(Geometry::Vertex*& destination, const Geometry* geometry, unsigned index, unsigned extraCount);
	void QueueCreateIfNeeded(CPUResource* resource);
	void BindTexelSize(const Texture* texture);
	void BindGeometry(Geometry* geometry);

	void CollectDirtyStateBlocks();
	void SendDirtyStateBlocks();
	void RestoreStateBlocks();
	void CallStateBlock(const StateBlockRecord& record, OrvaneStateBlockCallback callback, const unsigned char* newContents, const unsigned char* oldContents, bool restore);

	void InsertInstancing(const Geometry::ExtensionBlock* block, const FormatExtensionList* programList, const FormatExtensionList* geometryList);
	void IssueCaptures(Texture* fill);
	void RemoveWriterScope();
	void UpdateWriterFastPath();
	bool IsDefaultWriterList() const;

private:
	Vyr_Allocator* fAllocator;
	MCPUResourceObserver* fCPUResourceObserver;
	LightPtrArray<CPUResource> fCreateQueue;
	LightPtrArray<CPUResource> fUpdateQueue;
	LightPtrArray<GPUResource> fDestroyQueue;
	GeometryPool* fVertexPool;
	GeometryPool* fCompactPool;
	GeometryPool* fInstancePool;
	CommandBuffer* fFrontCommandBuffer;
	CommandBuffer* fBackCommandBuffer;
	Uniform* fViewProjectionUniform;
	Uniform* fTotalTimeUniform;
	Uniform* fDeltaTimeUniform;
	Uniform* fTexelSizeUniform;
	Uniform* fContentScaleUniform;
	int32_t fMaskCountIndex;
	Array<int> fMaskCount;
	uint32_t fCurrentProgramMaskCount;
	bool fWireframeEnabled;
	bool fStatisticsEnabled;
	bool fMaskOverflowWarned;
	Statistics fStatistics;
	// Written by the thread that executes the frames, read by the one that prepares them.
	std::atomic<float> fRenderTimeCPU{0.f};
	std::atomic<float> fRenderTimeGPU{0.f};
	uint64_t fStartTime;
	float fViewMatrix[16];
	float fProjMatrix[16];
	int fViewport[4];
	int fScissor[4];
	bool fScissorEnabled;
	bool fMultisampleEnabled;
	FrameBufferObject* fFrameBufferObject;
	RenderData fPrevious;
	Geometry* fBoundGeometry;
	uint32_t fOffset;
	uint32_t fCount;
	uint32_t fExtraCount;
	uint32_t fIndexOffset;
	uint32_t fIndexCount;
	uint32_t fPendingDrawCount;
	uint32_t fInsertionCount;
	uint32_t fRenderDataLimit;
	uint32_t fSavedOffset;
	uint32_t fSavedCount;
	uint32_t fSavedExtraCount;
	uint32_t fFormatBaseOffset;
	// Batches draw through 32-bit indices: one draw reaches the whole batch.
	bool fWideBatchIndices;
	// Batches of vertices without z and user data may hold compact records.
	bool fCompactBatches;
	// The next batch taken from a pool holds compact vertices.
	bool fNextBatchCompact;
	Geometry::_Mode fCurrentMode;
	Geometry::Vertex* fWriteCursor;
	Geometry* fBatchGeometry;
	Geometry::Vertex* fInstanceCursor;
	Geometry* fInstanceGeometry;
	float fContentScaleX;
	float fContentScaleY;
	int32_t fTimeDependencyCount;

	Array<CaptureGroup> fCaptureGroups;
	Array<CapturePair> fCapturePairs;

	Array<unsigned char> fDefaultBlockContents;
	Array<unsigned char> fCurrentBlockContents;
	Array<unsigned char> fPendingBlockContents;
	Array<StateBlockRecord> fStateBlocks;
	Array<uint16_t> fDirtyBlocks;
	PtrArray<OrvaneCommand> fCustomCommands;
	uint16_t fCommandsGivenToBack;
	bool fStateBlocksDirty;

	Array<GeometryWriter> fGeometryWriters;
	const GeometryWriter* fLastGeometryWriterList;
	bool fWritersAccepted;
	bool fOnlyDefaultWriter;
	bool fDefaultWriterList;
};

} // namespace Vyr
