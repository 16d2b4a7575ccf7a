/*
 * Declares the record layout of a format extension and the queries run on it. Attributes sit in
 * one flat array, and groups take consecutive runs of them, so an attribute's index counts across
 * all groups while its group gives the rate at which it advances. Build fills an empty list and
 * the static functions take list pointers, comparing a shader's list with a geometry's. Iterator
 * walks the same arrays either group by group or attribute by attribute.
 */
#pragma once

// Named attributes that extend the 44-byte vertex: per-vertex values stored in extension
// vertices after each vertex, and per-instance values (packed or sliding windows).

#include "Core/Vyr_Array.h"
#include "orvane/OrvaneRendererRecords.h"

#include <cstdint>

namespace Vyr
{

class CommandBuffer;
class String;

class FormatExtensionList
{
public:
	struct Attribute
	{
		enum : uint16_t
		{
			kByte = 0,
			kFloat = 1
		};

		// Component counts of 1 to 4 are kept as count - 1 in two bits.
		static uint16_t Pack(unsigned offset, unsigned componentCount, bool normalized);

		// The 16 bits of packed hold the offset in bits 0 to 12, the component count less one in
		// bits 13 and 14, and the normalized flag in bit 15. For example 0xA008 gives offset 8,
		// two components, normalized. An offset above 8191 does not fit.
		unsigned GetOffset() const { return packed & 0x1FFF; }
		unsigned GetComponentCount() const { return ((packed >> 13) & 0x3) + 1; }
		bool IsNormalized() const { return 0 != (packed & 0x8000); }
		// Anything other than kByte takes four bytes per component, so three floats take 12 bytes
		// and four byte components take 4.
		unsigned GetSize() const { return GetComponentCount() * (kByte != type ? 4 : 1); }
		// Normalized values count as floats even when they are stored as bytes.
		bool IsFloat() const { return IsNormalized() || kFloat == type; }

		uint32_t nameHash;
		uint16_t type;
		uint16_t packed;
	};

	struct Group
	{
		// A stride of zero is the marker for a window group, so it cannot also stand for tightly
		// packed data.
		bool IsWindow() const { return 0 == stride; }
		// A divisor of zero means the group advances per vertex; any other value makes it per
		// instance.
		bool IsInstanceRate() const { return 0 != divisor; }
		unsigned GetValueCount(unsigned n) const;
		unsigned GetWindowAttributeCount(unsigned n) const;
		unsigned GetDataSize(unsigned n, const Attribute* attribute) const;
		unsigned GetVertexCount(unsigned n, const Attribute* attribute) const;

		uint32_t divisor;
		uint16_t count;
		uint16_t stride;
	};

	struct NameEntry
	{
		String* name;
		uint32_t index;
	};

	// The list pointer doubles as the end marker: iteration is over once fList is null, so check
	// IsDone before using the current group or attribute.
	class Iterator
	{
	public:
		enum _Filter
		{
			kAllGroups = 0,
			kFirstGroup,
			kInstanceGroups
		};
		enum _Policy
		{
			kIterateGroups = 0,
			kIterateAttributes
		};

		Iterator(const FormatExtensionList* list, _Filter filter, _Policy policy);

		bool IsDone() const { return nullptr == fList; }
		const Group* GetGroup() const;
		const Attribute* GetAttribute() const;
		// Index into the whole attribute array, not into the group: with a group whose first
		// attribute is 3, position 2 gives 5.
		unsigned GetAttributeIndex() const { return fFirstAttribute + fPosition; }
		unsigned GetGroupIndex() const { return fGroupIndex; }

		void Advance();
		void AdvanceGroup();
		void UpdateGroup();

	private:
		_Filter fFilter;
		_Policy fPolicy;
		const FormatExtensionList* fList;
		unsigned fFirstAttribute;
		unsigned fPosition;
		unsigned fGroupIndex;
	};

public:
	static Iterator AllGroups(const FormatExtensionList* list) { return Iterator(list, Iterator::kAllGroups, Iterator::kIterateGroups); }
	static Iterator AllAttributes(const FormatExtensionList* list) { return Iterator(list, Iterator::kAllGroups, Iterator::kIterateAttributes); }
	static Iterator InstancedGroups(const FormatExtensionList* list) { return Iterator(list, Iterator::kInstanceGroups, Iterator::kIterateGroups); }

	static FormatExtensionList FromArrays(const Array<Group>& groups, const Array<Attribute>& attributes);

	static unsigned GetExtraVertexSize(const FormatExtensionList* list);
	static unsigned GetVertexSize(const FormatExtensionList* list);

	static bool Match(const FormatExtensionList* a, const FormatExtensionList* b);
	static bool Compatible(FormatExtensionList* shaderList, const FormatExtensionList* geometryList);
	static void ReconcileFormats(Vyr_Allocator* allocator, CommandBuffer* buffer, const FormatExtensionList* shaderList, const FormatExtensionList* geometryList, unsigned firstVertex);

public:
	FormatExtensionList();
	~FormatExtensionList();

	// Lists can be moved but not copied, because a member-wise copy would leave two lists holding
	// the same owned arrays.
	FormatExtensionList(FormatExtensionList&& other) noexcept;
	FormatExtensionList(const FormatExtensionList&) = delete;
	FormatExtensionList& operator=(const FormatExtensionList&) = delete;

	// Fills an empty list from a definition; the list then owns its arrays.
	void Build(Vyr_Allocator* allocator, const OrvaneVertexExtension* extension);

	unsigned ExtraVertexCount() const;
	unsigned InstanceGroupCount() const;
	bool HasVertexRateData() const;
	bool HasInstanceRateData() const;
	bool IsInstancedByID() const { return fInstancedByID; }

	int FindHash(uint32_t hash) const;
	int FindName(const char* name);
	const char* FindNameByAttribute(unsigned position, int* index) const;
	void SortNames();
	int FindGroup(unsigned attributeIndex) const;
	int FindCorrespondingInstanceGroup(const Group* group, const Attribute* attribute, unsigned* first) const;

	const Attribute* GetAttributes() const { return fAttributes; }
	const Group* GetGroups() const { return fGroups; }
	unsigned GetAttributeCount() const { return fAttributeCount; }
	unsigned GetGroupCount() const { return fGroupCount; }
	bool AreNamesSorted() const { return fNamesSorted; }

private:
	void Release();

private:
	Attribute* fAttributes;
	Group* fGroups;
	NameEntry* fNames;
	// Both counts are 16 bits wide, so a list holds at most 65535 attributes and as many groups.
	uint16_t fAttributeCount;
	uint16_t fGroupCount;
	bool fInstancedByID;
	bool fOwnsArrays;
	bool fNamesSorted;
	Vyr_Allocator* fAllocator;
};

static_assert(sizeof(FormatExtensionList::Attribute) == 8, "attribute records are 8 bytes");
static_assert(sizeof(FormatExtensionList::Group) == 8, "group records are 8 bytes");

} // namespace Vyr
