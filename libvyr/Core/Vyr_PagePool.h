// Vyr::PagePool: fixed-size slots carved from 4096-byte pages, with a free list per page.
#pragma once

#include <cstddef>

namespace Vyr
{

class PagePool
{
public:
	static constexpr size_t kPageSize = 4096;
	static constexpr size_t kHeaderSize = 48;

	// Slot sizes are rounded down to a multiple of 4 (and to at least one pointer).
	explicit PagePool(size_t slotSize);
	~PagePool();

	PagePool(const PagePool&) = delete;
	PagePool& operator=(const PagePool&) = delete;

	// Null when a new page cannot be obtained or the slot does not fit in a page.
	void* Allocate();
	// The slot must come from this pool; null is ignored.
	void Free(void* slot);

	struct Page;
	static void FreeInPage(Page* page, void* slot);

private:
	Page* NewPage();

	Page* fFirst;
	size_t fSlotSize;
};

} // namespace Vyr
