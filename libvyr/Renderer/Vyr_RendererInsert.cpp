/*
 * Turns incoming draws into fewer command-buffer draws by copying their geometry into a shared
 * batch. Insert compares a draw with fPrevious: matching state extends the pending draw, while a
 * difference issues the pending one before new state is bound. BatchVertexCount sizes the copy,
 * the Copy methods write that much at the batch's end, and the callers then advance the used
 * counts. ReserveQuads and WriteQuads split the same append for runs of quads, counting them first
 * and filling the slots afterwards. Geometry stored on the GPU bypasses the batch, whose position
 * is saved and resumed later.
 */
#include "Renderer/Vyr_Renderer.h"

#include "Renderer/Vyr_CommandBuffer.h"
#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_GeometryPool.h"
#include "Core/Vyr_Log.h"
#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ShaderResource.h"
#include "Renderer/Vyr_Texture.h"
#include "Renderer/Vyr_Uniform.h"

#include <algorithm>
#include <cstring>

namespace Vyr
{

enum
{
	kTexelSizeUniformIndex = 6,
	// First of four consecutive slots: Insert binds user uniform i at 9 + i, so slots 9 to 12 are
	// taken.
	kUserData0UniformIndex = 9,
};

// Largest batch a merged draw may grow to (about 46 MB of vertices).
static constexpr unsigned kMaxBatchVertices = 1U << 20;
// Batched triangles are drawn through 16-bit indices counted from the draw's vertex
// format, so one indexed draw reaches this many vertex records (32-bit ones reach all).
static constexpr unsigned kMaxIndexedRecords = 1U << 16;

// Triangle geometry copied into the batch is drawn as indexed triangles: its own
// vertices once each, and three indices a triangle.
static bool
IsTriangleMode(Geometry::_Mode mode)
{
	// Rests on the order of Geometry::_Mode: a mode given a value below kIndexedTriangles is
	// treated as triangles here and in the batching choices built on it.
	return mode <= Geometry::kIndexedTriangles;
}

static bool
IsBatchedIndexed(const Geometry* geometry, bool wireframe)
{
	// With more than 65536 vertices, 16-bit indices could not reach them all even from a freshly
	// recorded format, so such a geometry is drawn without indices whatever index width the batch
	// has.
	return !wireframe && IsTriangleMode(geometry->GetPrimitiveType()) && geometry->GetVerticesUsed() <= kMaxIndexedRecords;
}

// Indices a batched triangle geometry adds: three for every triangle it draws.
static unsigned
BatchIndexCount(const Geometry* geometry)
{
	const unsigned n = geometry->GetVerticesUsed();
	switch (geometry->GetPrimitiveType())
	{
	case Geometry::kTriangleStrip:
	case Geometry::kTriangleFan:
		// A strip or fan of 4 vertices gives 3 * (4 - 2) = 6 indices. Testing for 3 first keeps
		// the unsigned n - 2 from wrapping.
		return n >= 3 ? 3 * (n - 2) : 0;
	case Geometry::kTriangles:
		// Vertices beyond the last whole triangle get no index: 8 vertices give 6 indices.
		return n / 3 * 3;
	case Geometry::kIndexedTriangles:
		return geometry->GetIndexData() ? geometry->GetIndicesUsed() / 3 * 3 : 0;
	default:
		return 0;
	}
}

static const FormatExtensionList*
ProgramList(const Program* program)
{
	// A null program, or one without a shader resource, yields a null list, which the callers read
	// as no extensions.
	const ShaderResource* resource = program ? program->GetShaderResource() : nullptr;
	return resource ? resource->GetExtensionList() : nullptr;
}

uint32_t
Renderer::MaskCountWith(bool extraMask)
{
	// The clamp matters beyond the warning: Insert uses the result as a program version, a texture
	// unit and a uniform index, so it must not exceed kMaxMasks.
	uint32_t count = CurrentMaskCount() + (extraMask ? 1 : 0);
	if (count > kMaxMasks)
	{
		WarnMaskOverflow();
		count = kMaxMasks;
	}
	return count;
}

void Renderer::QueueCreateIfNeeded(CPUResource* resource)
{
	if (resource && !resource->GetGPUResource())
	{
		QueueCreate(resource);
	}
}

void Renderer::BindGeometry(Geometry* geometry)
{
	QueueCreateIfNeeded(geometry);
	fBackCommandBuffer->BindGeometry(geometry);
	// Insert compares this with a GPU-stored geometry to decide whether it must be bound again, so
	// geometry binds have to go through here to keep it true.
	fBoundGeometry = geometry;
	if (fStatisticsEnabled)
	{
		++fStatistics.fGeometryBindCount;
	}
}

void Renderer::BindTexelSize(const Texture* texture)
{
	// The first pair is the size of one texel, the second the same divided by the content scale if
	// the texture is content-scaled. A 200 by 100 texture at scale 2 gives 0.005, 0.01, 0.0025,
	// 0.005.
	const float w = 1.f / (float)texture->GetWidth();
	const float h = 1.f / (float)texture->GetHeight();
	if (texture->IsContentScaled())
	{
		fTexelSizeUniform->SetValue(w, h, w / fContentScaleX, h / fContentScaleY);
	}
	else
	{
		fTexelSizeUniform->SetValue(w, h, w, h);
	}
	QueueCreateIfNeeded(fTexelSizeUniform);
	fBackCommandBuffer->BindUniform(fTexelSizeUniform, kTexelSizeUniformIndex);
	if (fStatisticsEnabled)
	{
		++fStatistics.fUniformBindCount;
	}
}

// Sends the accumulated draw, if there is one. It must run before changed state is bound, because
// the pending vertices belong to the state bound so far.
void Renderer::IssuePendingDraw()
{
	if (0 == fPendingDrawCount)
	{
		return;
	}
	if (Geometry::kIndexedTriangles == fCurrentMode)
	{
		fBackCommandBuffer->DrawIndexed(fIndexOffset, fIndexCount, fCurrentMode);
	}
	else
	{
		// The first vertex is counted from where the vertex format was recorded: fOffset 300 with
		// the format at 100 starts at vertex 200.
		fBackCommandBuffer->Draw(fOffset - fFormatBaseOffset, fCount, fCurrentMode);
	}

	if (fStatisticsEnabled)
	{
		++fStatistics.fDrawCallCount;
		const unsigned vertices = fCount;
		switch (fCurrentMode)
		{
		case Geometry::kTriangleStrip:
		case Geometry::kTriangleFan:
			fStatistics.fTriangleCount += vertices >= 2 ? vertices - 2 : 0;
			break;
		case Geometry::kTriangles:
			fStatistics.fTriangleCount += fCount / 3;
			break;
		case Geometry::kIndexedTriangles:
			fStatistics.fTriangleCount += fIndexCount / 3;
			break;
		case Geometry::kLineLoop:
			fStatistics.fLineCount += fCount;
			break;
		case Geometry::kLines:
			fStatistics.fLineCount += fCount / 2;
			break;
		default:
			break;
		}
	}
	// Only the pending count is reset; UpdateBatch still needs fOffset, fCount and fExtraCount to
	// step past the vertices just issued.
	fPendingDrawCount = 0;
}

// Closes the pending draw and places fOffset where the next one starts. When spaceFits is false it
// also switches to a batch from the pool, with size as the vertex count asked for.
void Renderer::UpdateBatch(bool spaceFits, bool previousStoredOnGPU, unsigned size)
{
	IssuePendingDraw();

	if (previousStoredOnGPU && !fWireframeEnabled)
	{
		// A GPU-stored draw replaced these with its own range. Insert saved the batch's values
		// beforehand, so putting them back resumes the batch where it stopped.
		fOffset = fSavedOffset;
		fCount = fSavedCount;
		fExtraCount = fSavedExtraCount;
		if (spaceFits && fBatchGeometry)
		{
			BindGeometry(fBatchGeometry);
		}
	}

	// fCount is in records, fOffset in plain vertices: from offset 100, 8 records with 2 extra
	// vertices each move it to 100 + 8 * 3 = 124.
	fOffset += fCount * (1 + fExtraCount);
	fCount = 0;
	fIndexCount = 0;

	if (!spaceFits)
	{
		// fNextBatchCompact picks the pool, so it has to be set before the call. Index width is
		// fixed here too, before an index is written to the batch.
		fBatchGeometry = (fNextBatchCompact ? fCompactPool : fVertexPool)->GetOrCreate(size);
		fBatchGeometry->SetWideIndices(fWideBatchIndices);
		fWriteCursor = fBatchGeometry->GetVertexData();
		fOffset = 0;
		BindGeometry(fBatchGeometry);
	}
}

// Makes room for space more vertices without ending the pending draw. Callers make sure that used
// + space stays within kMaxBatchVertices, so the clamp below cannot cut the capacity under what is
// needed.
void Renderer::GrowBatch(unsigned space)
{
	const unsigned used = fBatchGeometry->GetVerticesUsed();
	unsigned capacity = fBatchGeometry->GetVerticesAllocated();
	// Capacity 1024 with 1000 used and 100 wanted becomes 2048.
	while (capacity < used + space)
	{
		capacity *= 2;
	}
	// Resizing may move the vertex array, so the cursor is kept as a distance and rebuilt from the
	// new start.
	const ptrdiff_t cursor = fWriteCursor - fBatchGeometry->GetVertexData();
	fBatchGeometry->Resize(capacity < kMaxBatchVertices ? capacity : kMaxBatchVertices, fBatchGeometry->GetIndicesAllocated(), true);
	fWriteCursor = fBatchGeometry->GetVertexData() + cursor;
	// The GPU side picks up the new vertex array at the swap.
	fBatchGeometry->Invalidate();
}

void Renderer::FlushBatch()
{
	// With no batch yet, spaceFits is false and UpdateBatch obtains one, so a batch exists after
	// this call even when the first draw is GPU-stored.
	const bool storedOnGPU = fPrevious.fGeometry && fPrevious.fGeometry->GetStoredOnGPU();
	UpdateBatch(nullptr != fBatchGeometry, storedOnGPU, 0);
}

// Vertices a geometry takes in the batch.
static unsigned
BatchVertexCount(const Geometry* geometry, bool wireframe)
{
	// The result must equal what the matching copy method writes, since Insert sizes the space and
	// advances fCount by it. Zero means there is nothing to draw, and Insert drops the geometry.
	const unsigned n = geometry->GetVerticesUsed();
	const Geometry::_Mode mode = geometry->GetPrimitiveType();
	if (0 == n || !geometry->GetVertexData())
	{
		return 0;
	}
	if (!wireframe)
	{
		if (IsBatchedIndexed(geometry, false))
		{
			return BatchIndexCount(geometry) > 0 ? n : 0;
		}
		// Too many vertices for 16-bit indices: drawn on its own, an indexed one spelled out.
		return Geometry::kIndexedTriangles == mode ? (geometry->GetIndexData() ? geometry->GetIndicesUsed() / 3 * 3 : 0) : n;
	}
	switch (mode)
	{
	case Geometry::kTriangleStrip:
	case Geometry::kTriangleFan:
		// Each triangle adds two edges and one last edge closes the shape: 4 vertices give 4 * 4 -
		// 6 = 10, that is 5 lines.
		return n >= 3 ? 4 * n - 6 : 0;
	case Geometry::kTriangles:
		// Three edges of two vertices for each whole triangle, so 7 vertices give 12.
		return n / 3 * 6;
	case Geometry::kIndexedTriangles:
		return geometry->GetIndexData() ? geometry->GetIndicesUsed() / 3 * 6 : 0;
	default:
		return n;
	}
}

// Whether a batched draw of `records` more vertex records still reaches them all
// through 16-bit indices counted from the recorded vertex format; 32-bit ones reach any.
bool Renderer::IndexRangeFits(unsigned records, unsigned extraCount) const
{
	// Plain vertices are divided by the record size first. With 65000 records already behind the
	// format and 600 more to come, 65600 exceeds 65536 and a new format has to be recorded.
	return fWideBatchIndices || (fBatchGeometry->GetVerticesUsed() - fFormatBaseOffset) / (1 + extraCount) + records <= kMaxIndexedRecords;
}

// The common case of the merge rules below, tested first because it is most draws:
// batched triangles whose every piece of state equals the pending draw's.
bool Renderer::AppendsToPendingBatch(const RenderData& data, unsigned vertexCount) const
{
	const RenderData& current = fPrevious;
	const Geometry* geometry = data.fGeometry;
	const Geometry* previous = current.fGeometry;
	// A null fill texture counts as equal because it leaves the earlier one bound. A set
	// fStateBlocksDirty is enough to refuse, even if the bytes turn out unchanged; Insert's longer
	// path does that comparison. Passing a vertexCount of 0 tests the state while leaving the room
	// for new vertices to the caller, as ReserveQuads does.
	return fPendingDrawCount > 0 && Geometry::kIndexedTriangles == fCurrentMode && IsBatchedIndexed(geometry, fWireframeEnabled) && !geometry->GetStoredOnGPU() && !geometry->GetExtensionBlock() && previous && !previous->GetStoredOnGPU() && !previous->GetExtensionBlock() && data.fProgram == current.fProgram && !ProgramList(data.fProgram) && CurrentMaskCount() == fCurrentProgramMaskCount && (!data.fFillTexture0 || data.fFillTexture0 == current.fFillTexture0) && (!data.fFillTexture1 || data.fFillTexture1 == current.fFillTexture1) && data.fMaskTexture == current.fMaskTexture && data.fMaskUniform == current.fMaskUniform && data.fUserUniform0 == current.fUserUniform0 && data.fUserUniform1 == current.fUserUniform1 && data.fUserUniform2 == current.fUserUniform2 && data.fUserUniform3 == current.fUserUniform3 && data.fBlendMode == current.fBlendMode && data.fBlendEquation == current.fBlendEquation && fCaptureGroups.IsEmpty() && !fStateBlocksDirty && fBatchGeometry && vertexCount <= fBatchGeometry->GetVerticesAllocated() - fBatchGeometry->GetVerticesUsed() && 0 == fExtraCount && IndexRangeFits(vertexCount, 0);
}

void Renderer::Insert(const RenderData* data, const ShaderData* shaderData)
{
	// The count is read before it is raised, so with a limit of 5 the values 0 to 5 pass and the
	// sixth draw is the last. ReserveQuads follows the same arithmetic.
	if (fInsertionCount++ > fRenderDataLimit)
	{
		return;
	}
	if (!data || !data->fGeometry || !data->fProgram)
	{
		Vyr_Log("ERROR: Renderer::Insert needs a geometry and a program; the draw is skipped.\n");
		return;
	}

	Geometry* geometry = data->fGeometry;
	// In wireframe mode a GPU-stored geometry is treated as a batched one, because its edges have
	// to be written out from its vertex data.
	const bool storedOnGPU = geometry->GetStoredOnGPU() && !fWireframeEnabled;
	const unsigned vertexCount = storedOnGPU ? 0 : BatchVertexCount(geometry, fWireframeEnabled);
	if (!storedOnGPU && 0 == vertexCount)
	{
		return; // Nothing to copy, so nothing to draw.
	}

	RenderData& current = fPrevious;

	// A compact batch has no place for z or user data, so it accepts only vertices where dropping
	// them loses nothing, and only while no custom writer could fill them in.
	if (AppendsToPendingBatch(*data, vertexCount) && (!fBatchGeometry->IsCompact() || (fOnlyDefaultWriter && geometry->HasCompactVertices())))
	{
		// Same state as the pending draw: copy the vertices and indices and nothing else changes.
		current.fGeometry = geometry;
		if (4 == vertexCount && Geometry::kTriangleStrip == geometry->GetPrimitiveType() && fOnlyDefaultWriter)
		{
			AppendQuad(geometry);
		}
		else
		{
			// The recorded vertex format stays in force here, so the new indices are counted from
			// the existing base.
			CopyIndexed(geometry, 0, fFormatBaseOffset);
		}
		fCount += vertexCount;
		fBatchGeometry->SetVerticesUsed(fBatchGeometry->GetVerticesUsed() + vertexCount);
		++fPendingDrawCount;
		return;
	}

	// These comparisons come before the assignments to current further down, which is fPrevious
	// itself; taken later they would compare the draw with itself.
	const bool blendDirty = data->fBlendMode != current.fBlendMode;
	const bool equationDirty = data->fBlendEquation != current.fBlendEquation;
	const bool fill0Dirty = data->fFillTexture0 && data->fFillTexture0 != current.fFillTexture0;
	const bool fill1Dirty = data->fFillTexture1 && data->fFillTexture1 != current.fFillTexture1;
	const bool programDirty = data->fProgram != current.fProgram || MaskCountWith(false) != fCurrentProgramMaskCount;
	const bool maskTextureEqual = data->fMaskTexture == current.fMaskTexture;
	const bool maskUniformEqual = data->fMaskUniform == current.fMaskUniform;
	Uniform* const userUniforms[4] = {data->fUserUniform0, data->fUserUniform1, data->fUserUniform2, data->fUserUniform3};
	Uniform** const currentUniforms[4] = {&current.fUserUniform0, &current.fUserUniform1, &current.fUserUniform2, &current.fUserUniform3};
	bool userUniformDirty[4];
	bool anyUserUniformDirty = false;
	for (int i = 0; i < 4; i++)
	{
		// A draw without a uniform in a slot clears it: no program reads another draw's values.
		userUniformDirty[i] = userUniforms[i] != *currentUniforms[i];
		anyUserUniformDirty = anyUserUniformDirty || userUniformDirty[i];
	}

	// A block that was written but holds the same bytes as before is not collected, so it does not
	// stop a merge.
	CollectDirtyStateBlocks();
	const bool blocksDirty = !fDirtyBlocks.IsEmpty();

	const FormatExtensionList* geometryList = geometry->GetExtensionList();
	const unsigned extraCount = geometryList ? geometryList->ExtraVertexCount() : 0;
	const FormatExtensionList* programList = ProgramList(data->fProgram);
	const FormatExtensionList* currentGeometryList = current.fGeometry ? current.fGeometry->GetExtensionList() : nullptr;
	const FormatExtensionList* currentProgramList = ProgramList(current.fProgram);
	const bool formatsMatch = FormatExtensionList::Match(currentGeometryList, geometryList) && (data->fProgram == current.fProgram || FormatExtensionList::Match(currentProgramList, programList));
	const Geometry::ExtensionBlock* block = geometry->GetExtensionBlock();
	const bool usesInstancing = Geometry::UsesInstancing(block, programList);

	bool newDraw = false;
	if (storedOnGPU)
	{
		// Issues what the batch has pending and puts fOffset past it, so the values saved below
		// mark the batch's next free position.
		FlushBatch();
		// Compare with what is bound: the flush may have bound the batch again.
		if (geometry != fBoundGeometry)
		{
			BindGeometry(geometry);
			if (usesInstancing)
			{
				fBackCommandBuffer->BindInstancing(block->fInstanceCount, nullptr);
			}
			newDraw = true;
		}
		current.fGeometry = geometry;
		fSavedOffset = fOffset;
		fSavedCount = fCount;
		fSavedExtraCount = fExtraCount;
		// The geometry's own buffer is drawn from its start, so format base and offsets are zero.
		// The next batched draw sees previousStoredOnGPU and records its format anew.
		fFormatBaseOffset = 0;
		fExtraCount = 0;
		fOffset = 0;
		fIndexOffset = 0;
		fCount = geometry->GetVerticesUsed();
		fIndexCount = geometry->GetIndicesUsed();
		fCurrentMode = geometry->GetPrimitiveType();
		newDraw = newDraw || !formatsMatch;
	}
	else
	{
		// A merged draw runs under one set of bindings, so a single difference rules it out.
		// Queued captures do as well, because they have to be issued between the earlier draws and
		// this one.
		const bool allowMerge = !blendDirty && !equationDirty && maskTextureEqual && maskUniformEqual && !fill0Dirty && !fill1Dirty && !anyUserUniformDirty && !programDirty && formatsMatch && fCaptureGroups.IsEmpty() && !blocksDirty;
		const bool previousStoredOnGPU = current.fGeometry && current.fGeometry->GetStoredOnGPU();
		const bool indexed = IsBatchedIndexed(geometry, fWireframeEnabled);
		// Vertices whose z and user data are 0 go into a compact batch; any other draw
		// takes a full batch after one.
		const bool compact = fCompactBatches && indexed && !fWireframeEnabled && fOnlyDefaultWriter && 0 == extraCount && !geometryList && !programList && !usesInstancing && geometry->HasCompactVertices();
		const bool leavesCompact = fBatchGeometry && fBatchGeometry->IsCompact() && !compact;
		// Only indexed triangles can be joined, since a strip, fan or loop would run on into the
		// next geometry. previousStoredOnGPU is tested before IndexRangeFits because the format
		// base then belongs to the GPU geometry and not to the batch.
		const bool append = allowMerge && indexed && Geometry::kIndexedTriangles == fCurrentMode && fPendingDrawCount > 0 && !usesInstancing && !(currentProgramList && currentProgramList->HasInstanceRateData()) && !previousStoredOnGPU && fBatchGeometry && IndexRangeFits(vertexCount, extraCount) && !leavesCompact;

		current.fGeometry = geometry;

		// Room in plain vertices: 4 vertices with 2 extra each take 12.
		const unsigned space = vertexCount * (1 + extraCount);
		bool fits = fBatchGeometry && space <= fBatchGeometry->GetVerticesAllocated() - fBatchGeometry->GetVerticesUsed() && !leavesCompact;
		if (!fits && append && fBatchGeometry->GetVerticesUsed() + space <= kMaxBatchVertices)
		{
			// A draw that merges keeps merging: the batch grows rather than splitting the draw.
			GrowBatch(space);
			fits = true;
		}
		if (!fits || !append)
		{
			// Set only around this call, so that FlushBatch, which also reaches UpdateBatch, finds
			// it false and takes a full batch.
			fNextBatchCompact = compact;
			UpdateBatch(fits, previousStoredOnGPU, space);
			fNextBatchCompact = false;
			// Read after UpdateBatch, which may have switched to another batch with its own index
			// count.
			fIndexOffset = fBatchGeometry->GetIndicesUsed();
			// A vertex format is recorded again where the indices would no longer reach.
			newDraw = newDraw || 0 == fOffset || previousStoredOnGPU || !formatsMatch || usesInstancing || (indexed && !IndexRangeFits(vertexCount, extraCount));
		}

		fExtraCount = extraCount;
		if (fWireframeEnabled)
		{
			CopyWireframe(geometry, extraCount);
		}
		else if (indexed)
		{
			// When a new format is about to be recorded, fFormatBaseOffset is still the old one;
			// it becomes fOffset near the end of this method, so the indices are already counted
			// from there.
			CopyIndexed(geometry, extraCount, newDraw ? fOffset : fFormatBaseOffset);
		}
		else
		{
			CopyVertices(geometry, extraCount, vertexCount);
		}
		if (usesInstancing)
		{
			InsertInstancing(block, programList, geometryList);
			newDraw = true;
		}

		// fCount advances in records and the batch's used count in plain vertices, for instance 4
		// and 12 with 2 extra vertices. Both move after the copy, which takes its position from
		// the old used count.
		fCount += vertexCount;
		fBatchGeometry->SetVerticesUsed(fBatchGeometry->GetVerticesUsed() + space);
		const Geometry::_Mode mode = geometry->GetPrimitiveType();
		// An indexed geometry too large for the batch's indices was spelled out vertex by vertex,
		// so it is drawn as plain triangles.
		fCurrentMode = indexed ? Geometry::kIndexedTriangles : (Geometry::kIndexedTriangles == mode ? Geometry::kTriangles : mode);
		if (fWireframeEnabled)
		{
			// CopyWireframe writes separate edges for the triangle modes and copies the others as
			// they are, so only a line loop keeps its own mode.
			fCurrentMode = Geometry::kLineLoop == mode ? Geometry::kLineLoop : Geometry::kLines;
			if (geometry->GetStoredOnGPU())
			{
				QueueCreateIfNeeded(geometry);
			}
		}
		newDraw = newDraw || previousStoredOnGPU || !formatsMatch;
	}

	++fPendingDrawCount;

	// A blend change rules out merging, so the pending draw with the old function has already been
	// issued and this affects only what follows.
	if (blendDirty)
	{
		fBackCommandBuffer->SetBlendFunction(data->fBlendMode);
		current.fBlendMode = data->fBlendMode;
	}
	if (equationDirty)
	{
		const bool wasDisabled = RenderTypes::kDisabledEquation == current.fBlendEquation;
		// Blending is switched only on entering or leaving kDisabledEquation: coming from it
		// wasDisabled is true and enables, going to it wasDisabled is false and disables.
		if (wasDisabled || RenderTypes::kDisabledEquation == data->fBlendEquation)
		{
			fBackCommandBuffer->SetBlendEnabled(wasDisabled);
		}
		fBackCommandBuffer->SetBlendEquation(data->fBlendEquation);
		current.fBlendEquation = data->fBlendEquation;
	}

	if (fill0Dirty)
	{
		Texture* texture = data->fFillTexture0;
		QueueCreateIfNeeded(texture);
		// With captures queued and no framebuffer blit the texture is not bound here; it is handed
		// to IssueCaptures below.
		if (fCaptureGroups.IsEmpty() || HasFramebufferBlit(nullptr))
		{
			fBackCommandBuffer->BindTexture(texture, 0);
		}
		current.fFillTexture0 = texture;
		if (fStatisticsEnabled)
		{
			++fStatistics.fTextureBindCount;
		}
		BindTexelSize(texture);
	}
	if (fill1Dirty)
	{
		Texture* texture = data->fFillTexture1;
		QueueCreateIfNeeded(texture);
		fBackCommandBuffer->BindTexture(texture, 1);
		current.fFillTexture1 = texture;
		if (fStatisticsEnabled)
		{
			++fStatistics.fTextureBindCount;
		}
		BindTexelSize(texture);
	}

	// Once the mask slots are full, a further mask texture or uniform is not bound, as the clamped
	// count would put it in the last mask's slot.
	const bool maskFits = !data->fMaskTexture || CurrentMaskCount() < (uint32_t)kMaxMasks;
	const uint32_t maskCount = MaskCountWith(nullptr != data->fMaskTexture);

	if (data->fProgram != current.fProgram || maskCount != fCurrentProgramMaskCount)
	{
		QueueCreateIfNeeded(data->fProgram);
		// The mask count doubles as the program version, so a change in the number of masks needs
		// a bind even for the same program.
		fBackCommandBuffer->BindProgram(data->fProgram, fWireframeEnabled ? Program::kWireframe : (Program::_Version)maskCount);
		current.fProgram = data->fProgram;
		fCurrentProgramMaskCount = maskCount;
		if (fStatisticsEnabled)
		{
			++fStatistics.fProgramBindCount;
		}
	}

	if (!maskTextureEqual && data->fMaskTexture && maskFits)
	{
		QueueCreateIfNeeded(data->fMaskTexture);
		// Units 0 and 1 hold the fill textures, so the first mask, with maskCount 1, goes to unit
		// 2.
		fBackCommandBuffer->BindTexture(data->fMaskTexture, maskCount + 1);
		if (fStatisticsEnabled)
		{
			++fStatistics.fTextureBindCount;
		}
	}
	current.fMaskTexture = data->fMaskTexture;
	if (!maskUniformEqual && data->fMaskUniform && maskFits)
	{
		QueueCreateIfNeeded(data->fMaskUniform);
		fBackCommandBuffer->BindUniform(data->fMaskUniform, maskCount);
		if (fStatisticsEnabled)
		{
			++fStatistics.fUniformBindCount;
		}
	}
	current.fMaskUniform = data->fMaskUniform;

	for (int i = 0; i < 4; i++)
	{
		if (userUniformDirty[i])
		{
			if (userUniforms[i])
			{
				QueueCreateIfNeeded(userUniforms[i]);
			}
			// A null uniform is bound too, which is what clears the slot after a draw that used
			// it.
			fBackCommandBuffer->BindUniform(userUniforms[i], kUserData0UniformIndex + i);
			*currentUniforms[i] = userUniforms[i];
			if (fStatisticsEnabled)
			{
				++fStatistics.fUniformBindCount;
			}
		}
	}

	if (!fCaptureGroups.IsEmpty())
	{
		IssueCaptures(data->fFillTexture0);
	}

	if (newDraw)
	{
		// This is the base that later appended indices and IndexRangeFits count from. A GPU-stored
		// draw keeps the 0 set above.
		if (!geometry->GetStoredOnGPU() || fWireframeEnabled)
		{
			fFormatBaseOffset = fOffset;
		}
		if (!storedOnGPU && fBatchGeometry && fBatchGeometry->IsCompact())
		{
			// Compact vertices have a shorter stride than Geometry::Vertex and no extension data,
			// so they are bound with an empty extension list and their own size.
			FormatExtensionList none;
			fBackCommandBuffer->BindVertexFormat(&none, 0, (unsigned short)sizeof(Geometry::CompactVertex), fOffset);
		}
		else
		{
			FormatExtensionList::ReconcileFormats(fAllocator, fBackCommandBuffer, programList, geometryList, fOffset);
		}
	}

	// Dirty blocks rule out merging as well, so the callbacks run with the earlier draws already
	// issued.
	if (blocksDirty)
	{
		SendDirtyStateBlocks();
	}
}

// Copying

void Renderer::CopyOne(Geometry::Vertex*& destination, const Geometry* geometry, unsigned index, unsigned extraCount)
{
	// Writes one record, the vertex and then its extension vertices, and leaves destination behind
	// it, so repeated calls fill the batch without gaps.
	WriteGeometry(destination, geometry->GetVertexData(), sizeof(Geometry::Vertex), index, 1, Geometry::kAllComponents);
	++destination;
	if (extraCount > 0)
	{
		const Array<Geometry::Vertex>* extended = geometry->GetExtendedVertexData();
		const unsigned stride = extraCount * sizeof(Geometry::Vertex);
		// Vertex 4 with 2 extra vertices uses entries 8 and 9, so the array must hold at least (4
		// + 1) * 2 = 10.
		if (extended && (unsigned)extended->Length() >= (index + 1) * extraCount)
		{
			WriteGeometry(destination, extended->ReadAccess(), stride, index, 1, Geometry::kExtensionComponents);
		}
		else
		{
			memset((void*)destination, 0, stride); // missing extension data reads as zeros
		}
		destination += extraCount;
	}
}

static inline void
WriteCompact(Geometry::CompactVertex* to, const Geometry::Vertex* from, unsigned count)
{
	for (unsigned i = 0; i < count; i++)
	{
		const Geometry::Vertex& vertex = from[i];
		to[i].x = vertex.x;
		to[i].y = vertex.y;
		// u, v, q and the colour lie together in both records.
		memcpy(&to[i].u, &vertex.u, 3 * sizeof(float) + 4);
	}
}

void Renderer::CopyCompact(const Geometry* geometry)
{
	// The position comes from the used count, not fWriteCursor, which steps in full-sized vertices
	// and is not moved for compact batches.
	WriteCompact(fBatchGeometry->GetCompactVertexData() + fBatchGeometry->GetVerticesUsed(), geometry->GetVertexData(), geometry->GetVerticesUsed());
}

void Renderer::CopyPlain(const Geometry* geometry, unsigned extraCount)
{
	if (fBatchGeometry->IsCompact())
	{
		CopyCompact(geometry);
		return;
	}
	const unsigned n = geometry->GetVerticesUsed();
	Geometry::Vertex* cursor = fWriteCursor;
	if (0 == extraCount)
	{
		// Without extension data the records lie as they do in the source, so one call copies the
		// whole run.
		WriteGeometry(cursor, geometry->GetVertexData(), sizeof(Geometry::Vertex), 0, n, Geometry::kAllComponents);
	}
	else
	{
		for (unsigned i = 0; i < n; i++)
		{
			CopyOne(cursor, geometry, i, extraCount);
		}
	}
	fWriteCursor += n * (1 + extraCount);
}

void Renderer::CopyVertices(const Geometry* geometry, unsigned extraCount, unsigned vertexCount)
{
	if (Geometry::kIndexedTriangles != geometry->GetPrimitiveType())
	{
		CopyPlain(geometry, extraCount);
		return;
	}
	// Too large for the batch's indices: the triangles are spelled out vertex by vertex.
	const unsigned n = geometry->GetVerticesUsed();
	const Geometry::Index* indices = geometry->GetIndexData();
	Geometry::Vertex* cursor = fWriteCursor;
	for (unsigned i = 0; i < vertexCount; i++)
	{
		// An index outside the geometry falls back to vertex 0, so nothing is read past its
		// vertices and the written count still equals vertexCount.
		CopyOne(cursor, geometry, indices[i] < n ? indices[i] : 0, extraCount);
	}
	fWriteCursor = cursor;
}

// Ensures room for count more indices. It may move the batch's arrays, so callers take pointers
// into them only afterwards; fWriteCursor is rebased here.
void Renderer::ReserveIndices(unsigned count)
{
	const unsigned used = fBatchGeometry->GetIndicesUsed();
	unsigned capacity = fBatchGeometry->GetIndicesAllocated();
	if (used + count <= capacity && fBatchGeometry->GetIndexData())
	{
		return;
	}
	// Quads take six indices for four vertices: room for those first, doubling after.
	capacity = capacity > 0 ? capacity : fBatchGeometry->GetVerticesAllocated() / 2 * 3;
	// A batch of 1024 vertices starts with 1536 indices, enough for its 256 quads; doubling begins
	// only when other shapes need more.
	while (capacity < used + count)
	{
		capacity *= 2;
	}
	const ptrdiff_t cursor = fWriteCursor - fBatchGeometry->GetVertexData();
	fBatchGeometry->Resize(fBatchGeometry->GetVerticesAllocated(), capacity, true);
	fWriteCursor = fBatchGeometry->GetVertexData() + cursor;
	// The GPU side picks up the new arrays at the swap.
	fBatchGeometry->Invalidate();
}

// Writes exactly count indices, each raised by first, the record number of the geometry's first
// vertex. Narrowing to T relies on the range checks made before the copy.
template <typename T>
void Renderer::WriteBatchIndices(T* out, const Geometry* geometry, unsigned first, unsigned count)
{
	const unsigned n = geometry->GetVerticesUsed();
	switch (geometry->GetPrimitiveType())
	{
	case Geometry::kTriangleStrip:
		// Every other triangle of a strip turns, so two of its vertices swap. The first one
		// swaps, as it did when strips were joined by degenerate triangles: the same vertex
		// order rasterises to the same pixels.
		for (unsigned k = 0; k + 2 < n; k++)
		{
			// With first 10 and 4 vertices, k = 0 gives 11, 10, 12 and k = 1 gives 11, 12, 13.
			const unsigned even = 1 - (k & 1);
			*out++ = (T)(first + k + even);
			*out++ = (T)(first + k + 1 - even);
			*out++ = (T)(first + k + 2);
		}
		break;
	case Geometry::kTriangleFan:
		// Writing the test as k + 2 < n avoids the wrap that n - 2 would have for fewer than two
		// vertices. Five vertices give 0 1 2, 0 2 3, 0 3 4, each raised by first.
		for (unsigned k = 0; k + 2 < n; k++)
		{
			*out++ = (T)first;
			*out++ = (T)(first + k + 1);
			*out++ = (T)(first + k + 2);
		}
		break;
	case Geometry::kTriangles:
		for (unsigned i = 0; i < count; i++)
		{
			*out++ = (T)(first + i);
		}
		break;
	default:
	{
		const Geometry::Index* indices = geometry->GetIndexData();
		// An index out of range becomes first, the geometry's own vertex 0, so it cannot reach
		// into a neighbour's vertices in the batch.
		for (unsigned i = 0; i < count; i++)
		{
			*out++ = (T)(first + (indices[i] < n ? indices[i] : 0));
		}
		break;
	}
	}
}

void Renderer::CopyIndexed(const Geometry* geometry, unsigned extraCount, unsigned formatBase)
{
	const unsigned count = BatchIndexCount(geometry);
	ReserveIndices(count);
	// Counts in records from the format base: 120 vertices used, base 60 and 2 extra vertices give
	// (120 - 60) / 3 = 20. The caller must not have advanced the used count yet.
	const unsigned first = (fBatchGeometry->GetVerticesUsed() - formatBase) / (1 + extraCount);
	CopyPlain(geometry, extraCount);

	const unsigned used = fBatchGeometry->GetIndicesUsed();
	if (fBatchGeometry->HasWideIndices())
	{
		WriteBatchIndices(fBatchGeometry->GetWideIndexData() + used, geometry, first, count);
	}
	else
	{
		WriteBatchIndices(fBatchGeometry->GetIndexData() + used, geometry, first, count);
	}
	fBatchGeometry->SetIndicesUsed(fBatchGeometry->GetIndicesUsed() + count);
	fIndexCount += count;
}

// A picture's four-vertex strip, the most common draw: the general copy's steps for it,
// without the per-mode switches. The strip's two triangles are the ones
// WriteBatchIndices gives it, so the same pixels come out.
void Renderer::AppendQuad(const Geometry* geometry)
{
	// Advances the index counts itself but leaves fCount and the vertex count to Insert. It copies
	// raw bytes, so it is valid only while fOnlyDefaultWriter holds and for geometry without extra
	// vertices.
	ReserveIndices(6);
	const unsigned first = fBatchGeometry->GetVerticesUsed() - fFormatBaseOffset;
	if (fBatchGeometry->IsCompact())
	{
		WriteCompact(fBatchGeometry->GetCompactVertexData() + first + fFormatBaseOffset, geometry->GetVertexData(), 4);
	}
	else
	{
		memcpy((void*)fWriteCursor, geometry->GetVertexData(), 4 * sizeof(Geometry::Vertex));
		fWriteCursor += 4;
	}
	const unsigned used = fBatchGeometry->GetIndicesUsed();
	// With first 8 the indices are 9, 8, 10 and 9, 10, 11.
	const unsigned quad[6] = {first + 1, first, first + 2, first + 1, first + 2, first + 3};
	if (fBatchGeometry->HasWideIndices())
	{
		uint32_t* out = fBatchGeometry->GetWideIndexData() + used;
		for (unsigned i = 0; i < 6; i++)
		{
			out[i] = quad[i];
		}
	}
	else
	{
		Geometry::Index* out = fBatchGeometry->GetIndexData() + used;
		for (unsigned i = 0; i < 6; i++)
		{
			out[i] = (Geometry::Index)quad[i];
		}
	}
	fBatchGeometry->SetIndicesUsed(used + 6);
	fIndexCount += 6;
}

// Reserves up to count quads in the pending draw and returns how many it got, which may be fewer;
// 0 means the quad cannot be appended this way. The reserved quads count as drawn at once, so the
// caller has to fill them all through WriteQuads before the batch is used.
unsigned Renderer::ReserveQuads(const RenderData& data, unsigned count, QuadSlots& slots)
{
	const Geometry* geometry = data.fGeometry;
	// The checks of Insert's path for such a quad; room is made below as that path grows it.
	if (0 == count || fInsertionCount > fRenderDataLimit || !data.fProgram || !geometry || !fOnlyDefaultWriter ||
		4 != geometry->GetVerticesUsed() || Geometry::kTriangleStrip != geometry->GetPrimitiveType() ||
		!geometry->GetVertexData() || !geometry->HasCompactVertices() || !AppendsToPendingBatch(data, 0))
	{
		return 0;
	}
	// Kept in 64 bits so that the + 1 on the limit below cannot wrap.
	uint64_t quads = count;
	// The draw that reaches the render-data limit is the last one drawn.
	quads = std::min<uint64_t>(quads, uint64_t(fRenderDataLimit) - fInsertionCount + 1);
	const unsigned used = fBatchGeometry->GetVerticesUsed();
	if (!fWideBatchIndices)
	{
		const unsigned records = used - fFormatBaseOffset;
		// With 65530 records behind the format, (65536 - 65530) / 4 leaves room for one more quad.
		quads = std::min<uint64_t>(quads, records < kMaxIndexedRecords ? (kMaxIndexedRecords - records) / 4 : 0);
	}
	quads = std::min<uint64_t>(quads, used < kMaxBatchVertices ? (kMaxBatchVertices - used) / 4 : 0);
	const unsigned n = unsigned(quads);
	if (0 == n)
	{
		return 0;
	}
	if (4 * n > fBatchGeometry->GetVerticesAllocated() - used)
	{
		GrowBatch(4 * n);
	}
	// Both arrays are grown before the slot pointers are taken, since growing may move them. The
	// slots hold good only until the batch grows again.
	ReserveIndices(6 * n);

	const unsigned indices = fBatchGeometry->GetIndicesUsed();
	const bool compact = fBatchGeometry->IsCompact();
	slots.fCompactVertices = compact ? fBatchGeometry->GetCompactVertexData() + used : nullptr;
	slots.fVertices = compact ? nullptr : fWriteCursor;
	const bool wide = fBatchGeometry->HasWideIndices();
	slots.fWideIndices = wide ? fBatchGeometry->GetWideIndexData() + indices : nullptr;
	slots.fIndices = wide ? nullptr : fBatchGeometry->GetIndexData() + indices;
	slots.fFirstRecord = used - fFormatBaseOffset;

	if (!compact)
	{
		fWriteCursor += 4 * n;
	}
	fBatchGeometry->SetVerticesUsed(used + 4 * n);
	fBatchGeometry->SetIndicesUsed(indices + 6 * n);
	fIndexCount += 6 * n;
	fCount += 4 * n;
	fPendingDrawCount += n;
	// One for each quad, as the same number of Insert calls would have counted.
	fInsertionCount += n;
	// Every quad of the run compares as this one does with what comes next.
	fPrevious.fGeometry = data.fGeometry;
	return n;
}

void Renderer::CompactQuad(const Geometry& geometry, Geometry::CompactVertex* to)
{
	// Packs a quad into the form WriteQuads expects. The geometry needs four vertices, and z and
	// user data are dropped, so they should be zero as HasCompactVertices requires.
	WriteCompact(to, geometry.GetVertexData(), 4);
}

// Fills quads first to first + count - 1 of a reservation; vertices points at the first of these,
// not at the start of the run. It uses only its arguments and separate ranges touch separate
// slots, so a run can be filled in pieces and in whatever order.
void Renderer::WriteQuads(const QuadSlots& slots, unsigned first, unsigned count, const Geometry::CompactVertex* vertices)
{
	if (slots.fCompactVertices)
	{
		memcpy((void*)(slots.fCompactVertices + 4 * first), vertices, 4 * count * sizeof(Geometry::CompactVertex));
	}
	else
	{
		// A full batch: the parts a compact vertex leaves out are the zeros it stands for.
		Geometry::Vertex* to = slots.fVertices + 4 * first;
		for (unsigned i = 0; i < 4 * count; i++)
		{
			const Geometry::CompactVertex& from = vertices[i];
			to[i].x = from.x;
			to[i].y = from.y;
			to[i].z = 0.f;
			memcpy(&to[i].u, &from.u, 3 * sizeof(float) + 4);
			to[i].ux = to[i].uy = to[i].uz = to[i].uw = 0.f;
		}
	}
	// Each strip's two triangles as AppendQuad writes them.
	for (unsigned i = first; i < first + count; i++)
	{
		// With fFirstRecord 8, quad 3 starts at record 20 and gets 21, 20, 22, 21, 22, 23.
		const unsigned at = slots.fFirstRecord + 4 * i;
		const unsigned quad[6] = {at + 1, at, at + 2, at + 1, at + 2, at + 3};
		if (slots.fWideIndices)
		{
			uint32_t* out = slots.fWideIndices + 6 * i;
			for (unsigned k = 0; k < 6; k++)
			{
				out[k] = quad[k];
			}
		}
		else
		{
			Geometry::Index* out = slots.fIndices + 6 * i;
			for (unsigned k = 0; k < 6; k++)
			{
				out[k] = (Geometry::Index)quad[k];
			}
		}
	}
}

// Writes triangles as separate edges of two vertices, in the numbers BatchVertexCount promised.
// Insert has dropped empty geometry and strips or fans under three vertices, so n - 2 and n - 1
// below do not wrap.
void Renderer::CopyWireframe(const Geometry* geometry, unsigned extraCount)
{
	const unsigned n = geometry->GetVerticesUsed();
	Geometry::Vertex* cursor = fWriteCursor;
	const Geometry::Index* indices = geometry->GetIndexData();
	auto emit = [&](unsigned index)
	{ CopyOne(cursor, geometry, index < n ? index : 0, extraCount); };

	switch (geometry->GetPrimitiveType())
	{
	case Geometry::kTriangleStrip:
		// Each step draws the edges from i to the next two vertices, and the last edge follows the
		// loop. Four vertices give 0-1, 0-2, 1-2, 1-3, 2-3, with shared edges drawn once.
		for (unsigned i = 0; i + 2 < n; i++)
		{
			emit(i);
			emit(i + 1);
			emit(i);
			emit(i + 2);
		}
		emit(n - 2);
		emit(n - 1);
		break;
	case Geometry::kTriangleFan:
		// Each step draws a spoke and the rim edge after it; the last spoke follows the loop. Four
		// vertices give 0-1, 1-2, 0-2, 2-3, 0-3.
		for (unsigned i = 2; i < n; i++)
		{
			emit(0);
			emit(i - 1);
			emit(i - 1);
			emit(i);
		}
		emit(0);
		emit(n - 1);
		break;
	case Geometry::kTriangles:
		for (unsigned i = 0; i + 2 < n; i += 3)
		{
			emit(i);
			emit(i + 1);
			emit(i + 1);
			emit(i + 2);
			emit(i + 2);
			emit(i);
		}
		break;
	case Geometry::kIndexedTriangles:
		for (unsigned i = 0; indices && i + 2 < geometry->GetIndicesUsed(); i += 3)
		{
			const unsigned a = indices[i], b = indices[i + 1], c = indices[i + 2];
			emit(a);
			emit(b);
			emit(b);
			emit(c);
			emit(c);
			emit(a);
		}
		break;
	default:
		for (unsigned i = 0; i < n; i++)
		{
			emit(i);
		}
		break;
	}
	fWriteCursor = cursor;
}

} // namespace Vyr
