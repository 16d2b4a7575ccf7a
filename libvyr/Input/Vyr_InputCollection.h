// Ordered sets of input devices or axes (never null, never one twice) and read-only
// views of them. The collections do not own what they hold.
#pragma once

#include "Core/Vyr_Array.h"

#include <cstring>

namespace Vyr
{

// Item has GetDescriptor() whose GetName() and operator== identify it.
template <typename Item>
class InputCollection
{
public:
	explicit InputCollection(Vyr_Allocator* allocator) :
		fItems(allocator)
	{
	}

	// Null and repeated items are dropped silently, which lets the searches below dereference
	// entries untested. The duplicate check walks the whole list, so adding costs time in
	// proportion to its length.
	void Add(Item* item)
	{
		if (item && !Contains(item))
		{
			fItems.Append(item);
		}
	}
	bool Contains(const Item* item) const { return IndexOf(item) >= 0; }
	int GetCount() const { return fItems.Length(); }
	Item* GetByIndex(int index) const
	{
		return index >= 0 && index < fItems.Length() ? fItems[index] : nullptr;
	}
	template <typename Descriptor>
	Item* GetByDescriptor(const Descriptor& descriptor) const
	{
		return FindFirst([&](const Item& item)
			{ return item.GetDescriptor() == descriptor; });
	}
	Item* GetByDescriptorName(const char* name) const
	{
		return FindFirst([name](const Item& item)
			{ return SameName(item, name); });
	}

	bool Remove(const Item* item)
	{
		// An absent item gives index -1, which RemoveAt refuses with false. The item itself is not
		// deleted.
		return RemoveAt(IndexOf(item));
	}
	bool RemoveAt(int index)
	{
		if (index < 0 || index >= fItems.Length())
		{
			return false;
		}
		fItems.Remove(index, 1);
		return true;
	}
	// May remove several items: Add compares pointers, so two distinct items can have equal
	// descriptors.
	template <typename Descriptor>
	bool RemoveByDescriptor(const Descriptor& descriptor)
	{
		return RemoveAll([&](const Item& item)
			{ return item.GetDescriptor() == descriptor; });
	}
	bool RemoveByDescriptorName(const char* name)
	{
		return RemoveAll([name](const Item& item)
			{ return SameName(item, name); });
	}
	void Clear() { fItems.Clear(); }
	// Replaces the contents in the other's order. Only pointers are copied, so both collections
	// then refer to the same items.
	void CopyFrom(const InputCollection& other)
	{
		Clear();
		for (Item* item : other.fItems)
		{
			Add(item);
		}
	}

	template <typename Match>
	Item* FindFirst(Match match) const
	{
		for (Item* item : fItems)
		{
			if (match(*item))
			{
				return item;
			}
		}
		return nullptr;
	}
	// Removes every match, scanning from the end.
	template <typename Match>
	bool RemoveAll(Match match)
	{
		bool removed = false;
		// Removal shifts later entries down. Going backwards, removing index 1 of three moves the
		// last entry to index 1 after it has already been tested, so none is skipped.
		for (int i = fItems.Length() - 1; i >= 0; --i)
		{
			if (match(*fItems[i]))
			{
				fItems.Remove(i, 1);
				removed = true;
			}
		}
		return removed;
	}

private:
	// A null name on either side matches nothing, not even another null; a descriptor without an
	// allocator has no name.
	static bool SameName(const Item& item, const char* name)
	{
		const char* own = item.GetDescriptor().GetName();
		return name && own && std::strcmp(own, name) == 0;
	}
	// Compares addresses, not descriptors; -1 means absent.
	int IndexOf(const Item* item) const
	{
		for (int i = 0; i < fItems.Length(); ++i)
		{
			if (fItems[i] == item)
			{
				return i;
			}
		}
		return -1;
	}

	Array<Item*> fItems;
};

// Answers the read operations of a collection it does not own; 0 or null without one.
template <typename Item>
class ReadOnlyInputCollection
{
public:
	// Keeps the bare pointer, so the view shows later changes to the collection and must not be
	// used after it is gone.
	explicit ReadOnlyInputCollection(const InputCollection<Item>* collection = nullptr) :
		fCollection(collection)
	{
	}
	int GetCount() const { return fCollection ? fCollection->GetCount() : 0; }
	Item* GetByIndex(int index) const { return fCollection ? fCollection->GetByIndex(index) : nullptr; }
	bool Contains(const Item* item) const { return fCollection && fCollection->Contains(item); }
	Item* GetByDescriptorName(const char* name) const
	{
		return fCollection ? fCollection->GetByDescriptorName(name) : nullptr;
	}
	template <typename Descriptor>
	Item* GetByDescriptor(const Descriptor& descriptor) const
	{
		return fCollection ? fCollection->GetByDescriptor(descriptor) : nullptr;
	}

private:
	const InputCollection<Item>* fCollection;
};

} // namespace Vyr
