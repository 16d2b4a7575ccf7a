/*
 * Gathers frame buffer captures and records them together, and streams per-instance data into
 * pooled geometry. InsertCaptureRect files each rectangle pair under a group for its target, and
 * IssueCaptures later walks the groups, records the copies, puts back the binding they disturb and
 * empties both arrays. InsertInstancing keeps a write cursor that carries on through the same
 * pooled geometry from one call to the next until the room runs out.
 */
#include "Renderer/Vyr_Renderer.h"

#include "Renderer/Vyr_CommandBuffer.h"
#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_FrameBufferObject.h"
#include "Renderer/Vyr_GeometryPool.h"
#include "Renderer/Vyr_Texture.h"

#include <cstring>

namespace Vyr
{

void Renderer::InsertCaptureRect(FrameBufferObject* fbo, Texture* texture, const Rect& source, const Rect& destination)
{
	if (!texture)
	{
		return;
	}
	const int32_t pair = fCapturePairs.Length();
	// Appending before any link is followed matters: the walk below holds a pointer into this
	// array, which growth could move.
	fCapturePairs.Append(CapturePair{RectPair{source, destination}, -1});

	for (CaptureGroup& group : fCaptureGroups)
	{
		if ((fbo && group.fFrameBufferObject == fbo) || group.fTexture == texture)
		{
			// Pairs of a group form a list by index, ended by -1, and new ones join at the tail to
			// keep insertion order. For textures A, B, A, pair 2 is linked from pair 0, while B's
			// group holds only pair 1.
			int32_t* link = &group.fFirstPair;
			while (*link >= 0)
			{
				link = &fCapturePairs[*link].fNext;
			}
			*link = pair;
			return;
		}
	}

	QueueCreateIfNeeded(texture);
	QueueCreateIfNeeded(fbo);
	fCaptureGroups.Append(CaptureGroup{fbo, texture, pair});
}

void Renderer::IssueCaptures(Texture* fill)
{
	const bool blit = HasFramebufferBlit(nullptr);
	const int32_t count = fCaptureGroups.Length();

	// Without blit, ending on the fill texture spares the rebind at the end.
	if (!blit && fill && count >= 2)
	{
		// The capture into the texture about to be drawn goes last.
		for (int32_t i = 0; i < count - 1; i++)
		{
			if (fCaptureGroups[i].fTexture == fill)
			{
				const CaptureGroup last = fCaptureGroups[count - 1];
				fCaptureGroups[count - 1] = fCaptureGroups[i];
				fCaptureGroups[i] = last;
				break;
			}
		}
	}

	for (const CaptureGroup& group : fCaptureGroups)
	{
		if (blit)
		{
			fBackCommandBuffer->BindFrameBufferObject(group.fFrameBufferObject, true);
		}
		for (int32_t p = group.fFirstPair; p >= 0; p = fCapturePairs[p].fNext)
		{
			const RectPair& rects = fCapturePairs[p].fRects;
			fBackCommandBuffer->CaptureRect(group.fFrameBufferObject, *group.fTexture, rects.fSource, rects.fDestination);
		}
	}

	if (blit)
	{
		// Blitting bound each group's target, so the renderer's current one has to be bound again.
		fBackCommandBuffer->BindFrameBufferObject(fFrameBufferObject, false);
	}
	else if (fill && fill != fCaptureGroups[count - 1].fTexture)
	{
		fBackCommandBuffer->BindTexture(fill, 0);
	}

	fCaptureGroups.Clear();
	fCapturePairs.Clear();
}

void Renderer::InsertInstancing(const Geometry::ExtensionBlock* block, const FormatExtensionList* programList, const FormatExtensionList* geometryList)
{
	const unsigned instances = block->fInstanceCount;
	unsigned total = 0;
	for (FormatExtensionList::Iterator iter = FormatExtensionList::InstancedGroups(programList); !iter.IsDone(); iter.Advance())
	{
		total += iter.GetGroup()->GetVertexCount(instances, iter.GetAttribute());
	}

	// A request has to fit in one geometry, as the cursor runs on without a break; otherwise
	// another is taken from the pool and the rest of the old one stays unused.
	if (total > 0 && (!fInstanceGeometry || fInstanceGeometry->GetVerticesAllocated() - fInstanceGeometry->GetVerticesUsed() < total))
	{
		fInstanceGeometry = fInstancePool->GetOrCreate(total);
		fInstanceCursor = fInstanceGeometry->GetVertexData();
	}
	// Recorded before the copy because the cursor still points at the start of this draw's data;
	// the loop below advances it.
	fBackCommandBuffer->BindInstancing(instances, total > 0 ? fInstanceCursor : nullptr);
	if (0 == total)
	{
		return;
	}

	const bool geometryHasVertexRate = geometryList && geometryList->HasVertexRateData();
	for (FormatExtensionList::Iterator iter = FormatExtensionList::InstancedGroups(programList); !iter.IsDone(); iter.Advance())
	{
		const FormatExtensionList::Group* group = iter.GetGroup();
		const unsigned records = group->GetVertexCount(instances, iter.GetAttribute());
		const int geometryGroup = geometryList ? geometryList->FindCorrespondingInstanceGroup(group, iter.GetAttribute(), nullptr) : -1;
		// fInstanceData has no entry for vertex-rate data, which counts as a group in the list.
		// With such data present, group 2 reads entry 1.
		const int arrayIndex = geometryGroup - (geometryHasVertexRate ? 1 : 0);
		const size_t bytes = (size_t)records * sizeof(Geometry::Vertex);
		memset((void*)fInstanceCursor, 0, bytes);
		if (geometryGroup >= 0 && arrayIndex >= 0 && arrayIndex < block->fInstanceData.Length())
		{
			const Array<unsigned char>* data = block->fInstanceData[arrayIndex];
			if (data)
			{
				// Copy what the geometry has; short data leaves zeros rather than reading past it.
				const size_t available = (size_t)data->Length();
				memcpy((void*)fInstanceCursor, data->ReadAccess(), available < bytes ? available : bytes);
			}
		}
		fInstanceCursor += records;
	}
	// Has to advance by the same total as the cursor, since the room check above relies on it.
	fInstanceGeometry->SetVerticesUsed(fInstanceGeometry->GetVerticesUsed() + total);
}

} // namespace Vyr
