/*
 * Hands out equal slots from pages aligned to their own size, so clearing the low address bits of
 * a slot finds its page header. Allocate searches the page list for room and adds a page when
 * there is none; Free puts the slot on its page's free list. Pages go back to the system only in
 * the destructor, which ends the life of every slot.
 */
#include "Core/Vyr_PagePool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Vyr
{

struct PagePool::Page
{
	char* cursor; // next never-used slot, or null
	size_t slotSize;
	char* end;
	void* freeList;
	Page* owner;
	Page* next;
};

static_assert(sizeof(PagePool::Page) == PagePool::kHeaderSize, "page header is 48 bytes");

namespace
{

PagePool::Page* PageOf(void* slot)
{
	return reinterpret_cast<PagePool::Page*>(reinterpret_cast<uintptr_t>(slot) & ~uintptr_t(PagePool::kPageSize - 1));
}

void* TakeSlot(PagePool::Page* page)
{
	if (page->cursor != nullptr)
	{
		char* slot = page->cursor;
		char* following = slot + page->slotSize;
		// The cursor becomes null once a whole slot no longer fits. With 100-byte slots the 4,048
		// usable bytes give 40 slots and leave 48 bytes over.
		page->cursor = following + page->slotSize <= page->end ? following : nullptr;
		return slot;
	}
	if (page->freeList != nullptr)
	{
		void* slot = page->freeList;
		// A free slot keeps the link to the next one in its own first bytes, hence the minimum
		// size of one pointer.
		std::memcpy(&page->freeList, slot, sizeof(void*));
		return slot;
	}
	return nullptr;
}

} // namespace

PagePool::PagePool(size_t slotSize) :
	fFirst(nullptr),
	fSlotSize(slotSize & ~size_t(3))
{
	if (fSlotSize < sizeof(void*))
	{
		fSlotSize = sizeof(void*);
	}
	// This may leave the list empty if no page is obtained; Allocate then tries again.
	fFirst = NewPage();
}

PagePool::~PagePool()
{
	while (fFirst != nullptr)
	{
		Page* next = fFirst->next;
		std::free(fFirst);
		fFirst = next;
	}
}

PagePool::Page* PagePool::NewPage()
{
	if (fSlotSize > kPageSize - kHeaderSize)
	{
		return nullptr;
	}
	void* memory = std::aligned_alloc(kPageSize, kPageSize);
	if (memory == nullptr)
	{
		return nullptr;
	}
	Page* page = static_cast<Page*>(memory);
	page->cursor = static_cast<char*>(memory) + kHeaderSize;
	page->slotSize = fSlotSize;
	page->end = static_cast<char*>(memory) + kPageSize;
	page->freeList = nullptr;
	page->owner = page;
	page->next = fFirst;
	return page;
}

void* PagePool::Allocate()
{
	Page* previous = nullptr;
	for (Page* page = fFirst; page != nullptr; previous = page, page = page->next)
	{
		void* slot = TakeSlot(page);
		if (slot != nullptr)
		{
			if (previous != nullptr)
			{
				// Moves the page with room to the front, so the next search starts there: A, B, C
				// becomes C, A, B.
				previous->next = page->next;
				page->next = fFirst;
				fFirst = page;
			}
			return slot;
		}
	}
	Page* page = NewPage();
	if (page == nullptr)
	{
		return nullptr;
	}
	fFirst = page;
	// NewPage has checked that one slot fits, so a fresh page can supply it.
	return TakeSlot(page);
}

void PagePool::Free(void* slot)
{
	if (slot != nullptr)
	{
		FreeInPage(PageOf(slot)->owner, slot);
	}
}

void PagePool::FreeInPage(Page* page, void* slot)
{
	if (page == nullptr || slot == nullptr)
	{
		return;
	}
	// Slots are 4-byte aligned, so the link is copied rather than stored as a pointer.
	std::memcpy(slot, &page->freeList, sizeof(void*));
	page->freeList = slot;
}

} // namespace Vyr
