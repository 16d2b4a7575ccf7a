// The count block behind Vyr::SharedPtr and Vyr::WeakPtr, and its strong and weak holders.
// Counts are plain integers: a shared object and its references stay on one thread.
#pragma once

#include <cstdint>

namespace Vyr
{

class UseCount
{
public:
	UseCount() :
		fStrong(1),
		fWeak(1)
	{
	}
	virtual ~UseCount() = default;

	UseCount(const UseCount&) = delete;
	UseCount& operator=(const UseCount&) = delete;

	void RetainStrong() { ++fStrong; }
	void RetainWeak() { ++fWeak; }
	// The last strong release deletes the pointee, then drops the weak reference all strong holders share.
	void ReleaseStrong();
	void ReleaseWeak();

	int32_t GetStrongCount() const { return fStrong; }
	int32_t GetWeakCount() const { return fWeak; }

	void Log() const;

protected:
	virtual void FreePointee() = 0;

private:
	int32_t fStrong;
	int32_t fWeak;
};

// Deletes a pointee of type T when the last strong reference goes.
template <typename T>
class UseCountOf : public UseCount
{
public:
	explicit UseCountOf(T* pointee) :
		fPointee(pointee)
	{
	}

protected:
	void FreePointee() override
	{
		delete fPointee;
		fPointee = nullptr;
	}

private:
	T* fPointee;
};

class SharedCount
{
public:
	SharedCount() :
		fCount(nullptr)
	{
	}
	// Takes over a new block (strong 1) without adding a reference.
	explicit SharedCount(UseCount* adopted) :
		fCount(adopted)
	{
	}
	SharedCount(const SharedCount& other);
	~SharedCount();

	SharedCount& operator=(const SharedCount& other) { return Assign(other.fCount); }
	SharedCount& Assign(UseCount* count);

	bool IsValid() const { return fCount != nullptr && fCount->GetStrongCount() > 0; }
	UseCount* GetUseCount() const { return fCount; }
	void Log() const;

private:
	UseCount* fCount;
};

class WeakCount
{
public:
	WeakCount() :
		fCount(nullptr)
	{
	}
	WeakCount(const WeakCount& other);
	~WeakCount();

	WeakCount& operator=(const WeakCount& other) { return Assign(other.fCount); }
	WeakCount& Assign(UseCount* count);

	bool IsValid() const { return fCount != nullptr && fCount->GetStrongCount() > 0; }
	UseCount* GetUseCount() const { return fCount; }
	void Log() const;

private:
	UseCount* fCount;
};

} // namespace Vyr
