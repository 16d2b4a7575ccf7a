// Vyr::SharedPtr keeps a heap object alive; Vyr::WeakPtr observes it without doing so.
// Both count in one Vyr::UseCount block that outlives the object while weak holders remain.
#pragma once

#include "Core/Vyr_UseCount.h"

#include <type_traits>

namespace Vyr
{

template <typename T>
class WeakPtr;

template <typename T>
class SharedPtr
{
public:
	SharedPtr() :
		fPointer(nullptr)
	{
	}

	// Takes ownership of a newly created object; null gives an empty pointer.
	explicit SharedPtr(T* pointer) :
		fPointer(pointer),
		fCount(pointer != nullptr ? new UseCountOf<T>(pointer) : nullptr)
	{
	}

	// Locks a weak reference: empty unless its object still lives.
	explicit SharedPtr(const WeakPtr<T>& weak) :
		fPointer(nullptr)
	{
		if (weak.IsValid())
		{
			fPointer = weak.fPointer;
			fCount.Assign(weak.fCount.GetUseCount());
		}
	}

	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	SharedPtr(const SharedPtr<U>& other) :
		fPointer(other.fPointer),
		fCount(other.fCount)
	{
	}

	SharedPtr(const SharedPtr&) = default;
	SharedPtr& operator=(const SharedPtr& other)
	{
		fPointer = other.fPointer;
		fCount = other.fCount;
		return *this;
	}

	bool IsValid() const { return fCount.IsValid(); }
	explicit operator bool() const { return IsValid(); }

	T* Get() const { return fPointer; }
	T& operator*() const { return *fPointer; }
	T* operator->() const { return fPointer; }

	const SharedCount& GetCount() const { return fCount; }
	void Log() const { fCount.Log(); }

private:
	template <typename U>
	friend class SharedPtr;
	friend class WeakPtr<T>;

	T* fPointer;
	SharedCount fCount;
};

template <typename T>
class WeakPtr
{
public:
	WeakPtr() :
		fPointer(nullptr)
	{
	}

	WeakPtr(const SharedPtr<T>& shared) :
		fPointer(shared.fPointer)
	{
		fCount.Assign(shared.fCount.GetUseCount());
	}

	WeakPtr(const WeakPtr&) = default;
	WeakPtr& operator=(const WeakPtr& other)
	{
		fPointer = other.fPointer;
		fCount = other.fCount;
		return *this;
	}
	WeakPtr& operator=(const SharedPtr<T>& shared)
	{
		fPointer = shared.fPointer;
		fCount.Assign(shared.fCount.GetUseCount());
		return *this;
	}

	// True while the object lives; use it only through a SharedPtr made from this one.
	bool IsValid() const { return fCount.IsValid(); }

	const WeakCount& GetCount() const { return fCount; }
	void Log() const { fCount.Log(); }

private:
	friend class SharedPtr<T>;

	T* fPointer;
	WeakCount fCount;
};

} // namespace Vyr
