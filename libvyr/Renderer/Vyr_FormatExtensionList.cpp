/*
 * Describes extra vertex and instance attributes as a flat array cut into consecutive groups, each
 * with one divisor. Build makes such a list from an extension description and owns its arrays,
 * while FromArrays only borrows them. A per-vertex group (divisor 0) can only be group 0, which
 * the rate queries and the Iterator rely on. Compatible checks by name hash that a geometry list
 * provides what a shader list asks for, and ReconcileFormats binds the shader's attributes with
 * the geometry's offsets and strides.
 */
#include "Renderer/Vyr_FormatExtensionList.h"

#include "Renderer/Vyr_CommandBuffer.h"
#include "Renderer/Vyr_Geometry.h"
#include "Core/Vyr_Log.h"
#include "Core/Vyr_String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Vyr
{

uint16_t
FormatExtensionList::Attribute::Pack(unsigned offset, unsigned componentCount, bool normalized)
{
	const unsigned count = std::clamp(componentCount, 1U, 4U);
	// Bits 0 to 12 hold the offset, bits 13 and 14 the component count less one, and bit 15 the
	// normalized flag. Offset 4 with 3 normalized components gives 0x0004 | 0x4000 | 0x8000 =
	// 0xC004.
	return (uint16_t)((offset & 0x1FFF) | ((count - 1) << 13) | (normalized ? 0x8000 : 0));
}

unsigned
FormatExtensionList::Group::GetValueCount(unsigned n) const
{
	// Rounds up, as a partly used value still has to be there: 10 instances at divisor 4 need (10
	// + 3) / 4 = 3 values. Divisor 0 means one value per vertex.
	return divisor ? (n + divisor - 1) / divisor : n;
}

unsigned
FormatExtensionList::Group::GetWindowAttributeCount(unsigned n) const
{
	return n + count - 1;
}

unsigned
FormatExtensionList::Group::GetDataSize(unsigned n, const Attribute* attribute) const
{
	const unsigned values = GetValueCount(n);
	if (IsWindow())
	{
		// Neighbouring windows overlap, so each further one adds a single element: 5 values with a
		// window of 3 take 5 + 3 - 1 = 7 elements. The attribute gives the element size because
		// Build leaves a window's stride at 0.
		return (values + count - 1) * (attribute ? attribute->GetSize() : 0);
	}
	return values * stride;
}

unsigned
FormatExtensionList::Group::GetVertexCount(unsigned n, const Attribute* attribute) const
{
	return Geometry::Vertex::SizeInVertices(GetDataSize(n, attribute));
}

// Iterator

FormatExtensionList::Iterator::Iterator(const FormatExtensionList* list, _Filter filter, _Policy policy) :
	fFilter(filter),
	fPolicy(policy),
	fList(list && list->fGroupCount > 0 ? list : nullptr),
	fFirstAttribute(0),
	fPosition(0),
	fGroupIndex(0)
{
	// Starts past the per-vertex group; if that was the only one, UpdateGroup ends the iteration
	// by clearing fList.
	if (fList && kInstanceGroups == filter && fList->HasVertexRateData())
	{
		fFirstAttribute = fList->fGroups[0].count;
		fGroupIndex = 1;
		UpdateGroup();
	}
}

const FormatExtensionList::Group*
FormatExtensionList::Iterator::GetGroup() const
{
	return fList ? &fList->fGroups[fGroupIndex] : nullptr;
}

const FormatExtensionList::Attribute*
FormatExtensionList::Iterator::GetAttribute() const
{
	return fList ? &fList->fAttributes[fFirstAttribute + fPosition] : nullptr;
}

void FormatExtensionList::Iterator::Advance()
{
	if (!fList)
	{
		return;
	}
	// When iterating by group, fPosition stays 0, so GetAttribute gives the group's first
	// attribute.
	if (kIterateAttributes == fPolicy && ++fPosition < fList->fGroups[fGroupIndex].count)
	{
		return;
	}
	AdvanceGroup();
	UpdateGroup();
}

void FormatExtensionList::Iterator::AdvanceGroup()
{
	if (!fList)
	{
		return;
	}
	if (kFirstGroup == fFilter)
	{
		fList = nullptr;
		return;
	}
	fFirstAttribute += fList->fGroups[fGroupIndex].count;
	++fGroupIndex;
}

void FormatExtensionList::Iterator::UpdateGroup()
{
	fPosition = 0;
	if (fList && fGroupIndex >= fList->fGroupCount)
	{
		fList = nullptr;
	}
}

// List

FormatExtensionList::FormatExtensionList() :
	fAttributes(nullptr),
	fGroups(nullptr),
	fNames(nullptr),
	fAttributeCount(0),
	fGroupCount(0),
	fInstancedByID(false),
	fOwnsArrays(false),
	fNamesSorted(false),
	fAllocator(nullptr)
{
}

FormatExtensionList::FormatExtensionList(FormatExtensionList&& other) noexcept
	:
	fAttributes(other.fAttributes),
	fGroups(other.fGroups),
	fNames(other.fNames),
	fAttributeCount(other.fAttributeCount),
	fGroupCount(other.fGroupCount),
	fInstancedByID(other.fInstancedByID),
	fOwnsArrays(other.fOwnsArrays),
	fNamesSorted(other.fNamesSorted),
	fAllocator(other.fAllocator)
{
	// The source is left empty and not owning, so that its destructor frees nothing of what moved
	// here.
	other.fAttributes = nullptr;
	other.fGroups = nullptr;
	other.fNames = nullptr;
	other.fAttributeCount = other.fGroupCount = 0;
	other.fOwnsArrays = false;
}

FormatExtensionList::~FormatExtensionList()
{
	Release();
}

void FormatExtensionList::Release()
{
	if (fOwnsArrays)
	{
		Vyr_Free(fAllocator, fAttributes);
		Vyr_Free(fAllocator, fGroups);
		if (fNames)
		{
			for (unsigned i = 0; i < fAttributeCount; i++)
			{
				delete fNames[i].name;
			}
			Vyr_Free(fAllocator, fNames);
		}
	}
	fAttributes = nullptr;
	fGroups = nullptr;
	fNames = nullptr;
	fAttributeCount = fGroupCount = 0;
	fOwnsArrays = false;
}

// The result borrows the arrays' memory, so it must not outlive them or see them change. It has no
// names, so FindName answers -1.
FormatExtensionList
FormatExtensionList::FromArrays(const Array<Group>& groups, const Array<Attribute>& attributes)
{
	FormatExtensionList list;
	list.fGroups = const_cast<Group*>(groups.ReadAccess());
	list.fAttributes = const_cast<Attribute*>(attributes.ReadAccess());
	list.fGroupCount = (uint16_t)groups.Length();
	list.fAttributeCount = (uint16_t)attributes.Length();
	return list;
}

template <typename T>
static T*
CopyOut(Vyr_Allocator* allocator, const Array<T>& array)
{
	if (array.IsEmpty())
	{
		return nullptr;
	}
	T* result = (T*)Vyr_Malloc(allocator, array.Length() * sizeof(T));
	memcpy(result, array.ReadAccess(), array.Length() * sizeof(T));
	return result;
}

void FormatExtensionList::Build(Vyr_Allocator* allocator, const OrvaneVertexExtension* extension)
{
	// Runs before fAllocator changes, because the old arrays must go back to the allocator they
	// came from.
	Release();
	fAllocator = allocator;

	Array<Attribute> attributes(allocator);
	Array<Group> groups(allocator);
	Array<String*> names(allocator);

	for (uint32_t i = 0; extension && i < extension->count; i++)
	{
		const OrvaneVertexExtensionAttribute& description = extension->attributes[i];
		const char* baseName = description.name ? description.name : "";
		Attribute attribute;
		attribute.type = 0 == description.type ? Attribute::kByte : Attribute::kFloat;
		attribute.packed = Attribute::Pack(0, description.componentCount, 0 != description.normalized);
		attribute.nameHash = 0;
		const unsigned size = attribute.GetSize();

		// A window gets a group of its own and one attribute per element: size 3 with base name
		// "w" gives "w1", "w2" and "w3" at offsets 0, size and 2 * size. A divisor of 0 is raised
		// to 1, which keeps the group from counting as per-vertex.
		if (description.windowSize >= 2)
		{
			groups.Append(Group{std::max(description.instancesToReplicate, 1U), description.windowSize, 0});
			for (unsigned k = 1; k <= description.windowSize; k++)
			{
				char suffix[16];
				snprintf(suffix, sizeof(suffix), "%u", k);
				String* name = new String(allocator, baseName);
				name->Append(suffix);
				attribute.nameHash = name->GetHash32();
				attributes.Append(attribute);
				names.Append(name);
				attribute.packed = Attribute::Pack(attribute.GetOffset() + size, attribute.GetComponentCount(), attribute.IsNormalized());
			}
			continue;
		}

		int target = -1;
		if (description.instancesToReplicate)
		{
			for (int g = 0; g < groups.Length(); g++)
			{
				// Stride 0 marks a window group, which takes no further attributes.
				if (groups[g].divisor == description.instancesToReplicate && groups[g].stride != 0)
				{
					target = g;
					break;
				}
			}
			if (target < 0)
			{
				groups.Append(Group{description.instancesToReplicate, 0, 0});
				target = groups.Length() - 1;
			}
		}
		else
		{
			// The per-vertex group has to be group 0, as HasVertexRateData looks nowhere else.
			if (groups.IsEmpty() || groups[0].divisor != 0)
			{
				groups.Insert(0, Group{0, 0, 0});
			}
			target = 0;
		}

		// The attribute goes to the end of its group's run: with counts 2 and 1, one more for
		// group 0 is inserted at 2, ahead of group 1's attribute.
		unsigned position = 0;
		for (int g = 0; g <= target; g++)
		{
			position += groups[g].count;
		}

		Group& group = groups[target];
		// The stride so far is the new attribute's offset: sizes 4 and 8 get offsets 0 and 4 and
		// leave a stride of 12.
		attribute.packed = Attribute::Pack(group.stride, attribute.GetComponentCount(), attribute.IsNormalized());
		attribute.nameHash = Vyr_StringHash32(baseName);
		group.stride = (uint16_t)(group.stride + size);
		++group.count;

		attributes.Insert((int32_t)position, attribute);
		names.Insert((int32_t)position, new String(allocator, baseName));
	}

	fAttributes = CopyOut(allocator, attributes);
	fGroups = CopyOut(allocator, groups);
	fAttributeCount = (uint16_t)attributes.Length();
	fGroupCount = (uint16_t)groups.Length();
	if (fAttributeCount > 0)
	{
		fNames = (NameEntry*)Vyr_Malloc(allocator, fAttributeCount * sizeof(NameEntry));
		for (unsigned i = 0; i < fAttributeCount; i++)
		{
			fNames[i] = NameEntry{names[(int32_t)i], i};
		}
	}
	// Must follow the assignment of fGroups and fGroupCount, which HasInstanceRateData reads.
	// Per-instance groups rule out instancing by ID.
	fInstancedByID = extension && extension->instanceByID && !HasInstanceRateData();
	fOwnsArrays = true;
	fNamesSorted = true;
}

unsigned
FormatExtensionList::ExtraVertexCount() const
{
	return HasVertexRateData() ? Geometry::Vertex::SizeInVertices(fGroups[0].stride) : 0;
}

unsigned
FormatExtensionList::InstanceGroupCount() const
{
	return HasVertexRateData() ? fGroupCount - 1U : fGroupCount;
}

bool FormatExtensionList::HasVertexRateData() const
{
	return fGroupCount > 0 && 0 == fGroups[0].divisor;
}

bool FormatExtensionList::HasInstanceRateData() const
{
	return fGroupCount >= 2 || (1 == fGroupCount && 0 != fGroups[0].divisor);
}

unsigned
FormatExtensionList::GetExtraVertexSize(const FormatExtensionList* list)
{
	return list ? list->ExtraVertexCount() * sizeof(Geometry::Vertex) : 0;
}

unsigned
FormatExtensionList::GetVertexSize(const FormatExtensionList* list)
{
	return sizeof(Geometry::Vertex) + GetExtraVertexSize(list);
}

int FormatExtensionList::FindHash(uint32_t hash) const
{
	for (unsigned i = 0; i < fAttributeCount; i++)
	{
		if (fAttributes[i].nameHash == hash)
		{
			return (int)i;
		}
	}
	return -1;
}

int FormatExtensionList::FindName(const char* name)
{
	if (!fNames || !name)
	{
		return -1;
	}
	for (unsigned i = 0; i < fAttributeCount; i++)
	{
		if (0 == strcmp(fNames[i].name->GetString(), name))
		{
			// Recently asked names come first next time.
			std::swap(fNames[0], fNames[i]);
			fNamesSorted = false;
			// The swap changes the order of fNames, so the stored index is returned and not i.
			return (int)fNames[0].index;
		}
	}
	return -1;
}

// Here position counts entries in the present order of fNames, which matches attribute order only
// until FindName moves a name; index receives the real attribute index.
const char*
FormatExtensionList::FindNameByAttribute(unsigned position, int* index) const
{
	if (!fNames || position >= fAttributeCount)
	{
		return nullptr;
	}
	if (index)
	{
		*index = (int)fNames[position].index;
	}
	return fNames[position].name->GetString();
}

void FormatExtensionList::SortNames()
{
	if (fNames && !fNamesSorted)
	{
		std::sort(fNames, fNames + fAttributeCount,
			[](const NameEntry& a, const NameEntry& b)
			{ return a.index < b.index; });
		fNamesSorted = true;
	}
}

// Sums the group counts until they pass the index: counts 2 and 3 end at 2 and 5, so attribute 2
// falls in group 1. An index past the end answers the last group.
int FormatExtensionList::FindGroup(unsigned attributeIndex) const
{
	if (0 == fGroupCount)
	{
		return -1;
	}
	unsigned end = 0;
	for (unsigned g = 0; g < fGroupCount; g++)
	{
		end += fGroups[g].count;
		if (attributeIndex < end)
		{
			return (int)g;
		}
	}
	return fGroupCount - 1;
}

// Ordinary groups match by divisor, windows also by name hash, so a window never matches a null
// attribute. Without a match the result is -1 and first is not written.
int FormatExtensionList::FindCorrespondingInstanceGroup(const Group* group, const Attribute* attribute, unsigned* first) const
{
	for (Iterator iter = InstancedGroups(this); !iter.IsDone(); iter.Advance())
	{
		const Group* candidate = iter.GetGroup();
		if (candidate->divisor != group->divisor || candidate->IsWindow() != group->IsWindow())
		{
			continue;
		}
		if (candidate->IsWindow() && (!attribute || iter.GetAttribute()->nameHash != attribute->nameHash))
		{
			continue;
		}
		if (first)
		{
			*first = iter.GetAttributeIndex();
		}
		return (int)iter.GetGroupIndex();
	}
	return -1;
}

bool FormatExtensionList::Match(const FormatExtensionList* a, const FormatExtensionList* b)
{
	if (a == b)
	{
		return true;
	}
	if (!a || !b)
	{
		return false;
	}
	// The comparison depends on order: the same attributes listed differently do not match.
	return a->fGroupCount == b->fGroupCount && a->fAttributeCount == b->fAttributeCount && 0 == memcmp(a->fGroups, b->fGroups, a->fGroupCount * sizeof(Group)) && 0 == memcmp(a->fAttributes, b->fAttributes, a->fAttributeCount * sizeof(Attribute));
}

bool FormatExtensionList::Compatible(FormatExtensionList* shaderList, const FormatExtensionList* geometryList)
{
	if (!shaderList)
	{
		return true;
	}
	if (!geometryList || shaderList->fGroupCount > geometryList->fGroupCount || shaderList->fAttributeCount > geometryList->fAttributeCount)
	{
		return false;
	}

	bool instanced = geometryList->fInstancedByID;
	for (Iterator iter = AllAttributes(shaderList); !iter.IsDone(); iter.Advance())
	{
		const Attribute* a = iter.GetAttribute();
		const Group* aGroup = iter.GetGroup();
		const int b = geometryList->FindHash(a->nameHash);
		// The component count is not compared; where it differs, ReconcileFormats binds the
		// geometry's.
		bool ok = b >= 0 && geometryList->fAttributes[b].type == a->type;
		if (ok)
		{
			const Group& bGroup = geometryList->fGroups[geometryList->FindGroup((unsigned)b)];
			ok = bGroup.divisor == aGroup->divisor && bGroup.IsWindow() == aGroup->IsWindow() && (!bGroup.IsWindow() || bGroup.count == aGroup->count);
			instanced = instanced || bGroup.IsInstanceRate();
		}
		if (!ok)
		{
			shaderList->SortNames();
			return false;
		}
	}

	// Geometry instanced by ID needs a shader list that is instanced too, by ID or through
	// per-instance groups.
	if (instanced && !(shaderList->fInstancedByID || shaderList->HasInstanceRateData()))
	{
		Vyr_Log("WARNING: geometry list instantiated, but not shader list.\n");
		return false;
	}
	return true;
}

// Keeps the shader's attribute order but the geometry's layout: if the geometry has one attribute
// at offset 0 and another at 4 with stride 8, and the shader uses the second alone, the bound
// group has count 1, stride 8 and that attribute at offset 4.
void FormatExtensionList::ReconcileFormats(Vyr_Allocator* allocator, CommandBuffer* buffer, const FormatExtensionList* shaderList, const FormatExtensionList* geometryList, unsigned firstVertex)
{
	Array<Attribute> attributes(allocator);
	Array<Group> groups(allocator);
	Array<int> metGroups(allocator);

	for (Iterator iter = AllAttributes(shaderList); geometryList && !iter.IsDone(); iter.Advance())
	{
		const int b = geometryList->FindHash(iter.GetAttribute()->nameHash);
		if (b < 0)
		{
			continue; // Compatible() refuses such pairs; skip rather than read out of range.
		}
		attributes.Append(geometryList->fAttributes[b]);
		const int g = geometryList->FindGroup((unsigned)b);
		int position = -1;
		// metGroups[p] is the geometry group behind groups[p], so attributes from one geometry
		// group share one entry.
		for (int p = 0; p < metGroups.Length(); p++)
		{
			if (metGroups[p] == g)
			{
				position = p;
				break;
			}
		}
		if (position < 0)
		{
			metGroups.Append(g);
			Group group = geometryList->fGroups[g];
			group.count = 0;
			groups.Append(group);
			position = metGroups.Length() - 1;
		}
		++groups[position].count;
	}

	// The list points into the local arrays, so the pointer handed to BindVertexFormat is good
	// only during that call.
	FormatExtensionList list = FromArrays(groups, attributes);
	const unsigned short geometryAttributes = geometryList ? geometryList->fAttributeCount : 0;
	buffer->BindVertexFormat(&list, geometryAttributes, (unsigned short)GetVertexSize(geometryList), firstVertex);
}

} // namespace Vyr
