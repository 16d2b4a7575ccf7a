/*
 * Reads and edits the extra per-vertex and per-instance data that a geometry's format extension
 * describes. An attribute is found by name in the extension list, its group decides which array
 * holds it, and a byte offset is computed and checked before anything is written. Changing the
 * instance count resizes the instance arrays to match. Failures come back as Result codes, and
 * successful edits of stored data invalidate the object if one is given.
 */
#include "Display/Geometry/Vyr_PathExtension.h"
#include "Core/Vyr_NumberConversion.h"

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Renderer/Vyr_FormatExtensionList.h"
#include "Renderer/Vyr_Geometry.h"

#include <algorithm>
#include <cstring>

namespace Vyr
{

namespace
{

typedef FormatExtensionList::Attribute Attribute;
typedef FormatExtensionList::Group Group;

// Element bytes of the attribute: unspecified components stay zero.
unsigned FillElement(const Attribute& attribute, const double values[3], const bool given[3], unsigned char out[16])
{
	// Components that are not given are written as zero, not left at their previous value; a
	// fourth component is zero too, since three values at most are taken.
	memset(out, 0, 16);
	const unsigned components = attribute.GetComponentCount();
	for (unsigned k = 0; k < 3 && k < components; k++)
	{
		if (!given[k])
		{
			continue;
		}
		if (Attribute::kFloat == attribute.type)
		{
			const float value = (float)values[k];
			memcpy(out + 4 * k, &value, sizeof(value));
		}
		else
		{
			out[k] = (unsigned char)ClampedInteger<int>(values[k]);
		}
	}
	return attribute.GetSize();
}

// True when [offset, offset + size) lies within size bytes of capacity, without overflow.
bool Fits(unsigned long long offset, unsigned size, unsigned long long capacity)
{
	// Comparing size with the remaining room avoids adding offset and size: with capacity 64 and
	// offset 60, a size of 8 fails against the 4 bytes left.
	return offset <= capacity && size <= capacity - offset;
}

} // namespace

PathExtension::Result PathExtension::GetAttributeDetails(Geometry& geometry, const char* name, AttributeDetails& out)
{
	FormatExtensionList* list = geometry.GetExtensionList();
	if (!list)
	{
		// On failure out is left untouched, so callers must check the result before reading it.
		return kNoExtension;
	}
	const int index = list->FindName(name);
	if (index < 0)
	{
		return kNoAttribute;
	}
	const Attribute& attribute = list->GetAttributes()[index];
	out.isFloat = Attribute::kFloat == attribute.type;
	out.components = attribute.GetComponentCount();
	out.offset = attribute.GetOffset();
	out.normalized = attribute.IsNormalized();
	return kOk;
}

PathExtension::Result PathExtension::SetAttributeValue(Geometry& geometry, DisplayObject* object, long long index, const char* name, const double values[3], const bool given[3])
{
	FormatExtensionList* list = geometry.GetExtensionList();
	Geometry::ExtensionBlock* block = list ? geometry.EnsureExtension() : nullptr;
	if (!list)
	{
		return kNoExtension;
	}
	if (index < 1)
	{
		return kNonPositiveIndex;
	}
	const int attributeIndex = list->FindName(name);
	if (attributeIndex < 0)
	{
		return kNoAttribute;
	}
	const Attribute& attribute = list->GetAttributes()[attributeIndex];
	const int groupIndex = list->FindGroup((unsigned)attributeIndex);
	if (groupIndex < 0)
	{
		return kNoAttribute;
	}
	const Group& group = list->GetGroups()[groupIndex];
	unsigned char element[16];
	const unsigned size = FillElement(attribute, values, given, element);
	unsigned char* target = nullptr;
	if (group.IsInstanceRate())
	{
		// Instance arrays are numbered without the vertex-rate group, which takes the first place
		// when present: group 2 is then array 1, but array 2 if there is no vertex-rate data.
		const int arrayIndex = groupIndex - (list->HasVertexRateData() ? 1 : 0);
		Array<unsigned char>* data = arrayIndex < block->fInstanceData.Length() ? block->fInstanceData[arrayIndex] : nullptr;
		// A zero stride means tightly packed, so the attribute's own size is the step.
		const unsigned stride = group.stride ? group.stride : attribute.GetSize();
		// The index is 1-based: index 3 with stride 16 and attribute offset 4 gives 2 * 16 + 4 =
		// 36.
		const unsigned long long offset = (unsigned long long)(index - 1) * stride + attribute.GetOffset();
		// The limit is the smaller of the bytes held and the bytes the instance count calls for. A
		// missing array gives 0, which makes the check below fail instead of reaching the null
		// pointer.
		const unsigned long long capacity = data ? std::min<unsigned long long>((unsigned)data->Length(), group.GetDataSize(block->fInstanceCount, &attribute)) : 0;
		if (!Fits(offset, size, capacity))
		{
			return kInstanceOutOfBounds;
		}
		target = data->WriteAccess() + offset;
	}
	else
	{
		// For geometry stored on the GPU the extra bytes follow the base vertex inside one
		// interleaved record, so both the stride and the start grow by sizeof(Vertex). Otherwise
		// the array holds the extra bytes alone.
		const bool onGPU = geometry.GetStoredOnGPU();
		const unsigned extra = FormatExtensionList::GetExtraVertexSize(list);
		const unsigned stride = onGPU ? extra + sizeof(Geometry::Vertex) : extra;
		const unsigned long long offset = (unsigned long long)(index - 1) * stride + attribute.GetOffset() + (onGPU ? sizeof(Geometry::Vertex) : 0);
		// fVertexData is counted in whole Vertex units, so its length is scaled to bytes.
		const unsigned long long capacity = (unsigned long long)block->fVertexData.Length() * sizeof(Geometry::Vertex);
		if (!Fits(offset, size, capacity))
		{
			return kVertexOutOfBounds;
		}
		target = reinterpret_cast<unsigned char*>(block->fVertexData.WriteAccess()) + offset;
	}
	memcpy(target, element, size);
	if (object)
	{
		object->Invalidate(DisplayObject::kGeometryFlag);
	}
	return kOk;
}

unsigned PathExtension::GetInstances(const Geometry& geometry)
{
	const Geometry::ExtensionBlock* block = geometry.GetExtensionBlock();
	return Geometry::UsesInstancing(block, geometry.GetExtensionList()) ? block->fInstanceCount : 0;
}

PathExtension::Result PathExtension::SetInstances(Geometry& geometry, DisplayObject* object, long long count)
{
	FormatExtensionList* list = geometry.GetExtensionList();
	if (!list)
	{
		return kNoExtensionForInstances;
	}
	Geometry::ExtensionBlock* block = geometry.EnsureExtension();
	if (!block->fInstanceData.IsEmpty())
	{
		if (count < 0)
		{
			return kNegativeInstanceCount;
		}
		block->fInstanceCount = (uint32_t)count;
		int arrayIndex = 0;
		for (FormatExtensionList::Iterator it = FormatExtensionList::InstancedGroups(list); !it.IsDone(); it.Advance(), ++arrayIndex)
		{
			// The list may describe more instanced groups than there are arrays; the surplus
			// groups are skipped.
			if (arrayIndex >= block->fInstanceData.Length())
			{
				break;
			}
			Array<unsigned char>* data = block->fInstanceData[arrayIndex];
			const unsigned bytes = it.GetGroup()->GetVertexCount(block->fInstanceCount, it.GetAttribute()) * sizeof(Geometry::Vertex);
			// Together these two calls set the exact length: going from 64 to 96 bytes pads with
			// zeros and removes none, while going from 96 to 64 removes the last 32.
			data->PadToSize((int32_t)bytes, 0);
			data->Remove((int32_t)bytes, data->Length() - (int32_t)bytes);
		}
		if (object)
		{
			object->Invalidate(DisplayObject::kGeometryFlag);
		}
		return kOk;
	}
	if (!list->HasInstanceRateData())
	{
		return kNoInstanceMembers;
	}
	if (count < 0)
	{
		return kNegativeInstanceCount;
	}
	// With no instance arrays yet, the count is just recorded; there is nothing to resize, and the
	// object is not invalidated.
	block->fInstanceCount = (uint32_t)count;
	return kOk;
}

} // namespace Vyr
