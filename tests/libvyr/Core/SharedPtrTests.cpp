/*
 * Exercises the shared and weak pointer templates through the reference counts in their common
 * block and through how often the pointee is destroyed. Counted objects report each destruction to
 * an int owned by the test, so every test declares that int before the pointers that refer to it.
 * Several tests keep handles on the heap or in inner scopes to choose the exact moment a reference
 * is released. The weak count includes one share held jointly by the strong handles, so it reads
 * one higher than the number of weak pointers while a strong one lives.
 */
#include "Core/Vyr_SharedPtr.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct Counted
{
	// Keeps a reference to the caller's counter, which must therefore outlive the object.
	explicit Counted(int& deletions) :
		fDeletions(deletions)
	{
	}
	virtual ~Counted() { ++fDeletions; }
	int& fDeletions;
};

struct CountedChild : Counted
{
	using Counted::Counted;
};

TEST(SharedPtrTest, LastStrongReferenceDeletesOnce)
{
	int deletions = 0;
	auto* a = new Vyr::SharedPtr<Counted>(new Counted(deletions));
	auto* b = new Vyr::SharedPtr<Counted>(*a);
	auto* c = new Vyr::SharedPtr<Counted>(*b);
	// Copying from a copy joins the same block, so a, b and c count as 3.
	EXPECT_EQ(a->GetCount().GetUseCount()->GetStrongCount(), 3);
	delete a;
	delete b;
	EXPECT_EQ(deletions, 0);
	EXPECT_TRUE(c->IsValid());
	delete c;
	EXPECT_EQ(deletions, 1);
}

TEST(SharedPtrTest, WeakOutlivesStrong)
{
	int deletions = 0;
	auto* strong = new Vyr::SharedPtr<Counted>(new Counted(deletions));
	Vyr::WeakPtr<Counted> weak(*strong);
	// Fetched while strong still exists; the test goes on reading the block after that handle is
	// gone.
	Vyr::UseCount* block = strong->GetCount().GetUseCount();
	// One for weak itself and one for the strong side together, which is why 1 is left at the end.
	EXPECT_EQ(block->GetWeakCount(), 2);
	{
		Vyr::SharedPtr<Counted> locked(weak);
		EXPECT_TRUE(locked.IsValid());
		EXPECT_EQ(block->GetStrongCount(), 2);
	}
	delete strong;
	EXPECT_EQ(deletions, 1);
	// The block stays for the weak holder (ASan would flag this read otherwise).
	EXPECT_FALSE(weak.IsValid());
	EXPECT_EQ(block->GetStrongCount(), 0);
	EXPECT_EQ(block->GetWeakCount(), 1);
	Vyr::SharedPtr<Counted> relocked(weak);
	EXPECT_FALSE(relocked.IsValid());
	EXPECT_EQ(relocked.Get(), nullptr);
}

TEST(SharedPtrTest, SelfAndSameBlockAssignmentKeepCounts)
{
	int deletions = 0;
	Vyr::SharedPtr<Counted> a(new Counted(deletions));
	Vyr::SharedPtr<Counted> b(a);
	Vyr::SharedPtr<Counted>& alias = a;
	a = alias;
	a = b;
	EXPECT_EQ(a.GetCount().GetUseCount()->GetStrongCount(), 2);
	Vyr::WeakPtr<Counted> weak(a);
	Vyr::WeakPtr<Counted>& weakAlias = weak;
	weak = weakAlias;
	weak = b;
	// Copies of a strong handle add nothing here: a and b share one weak unit, and weak adds the
	// second.
	EXPECT_EQ(a.GetCount().GetUseCount()->GetWeakCount(), 2);
}

TEST(SharedPtrTest, AssignmentMovesOneReferenceBetweenBlocks)
{
	int deletions = 0;
	Vyr::SharedPtr<Counted> x(new Counted(deletions));
	Vyr::SharedPtr<Counted> xCopy(x);
	Vyr::SharedPtr<Counted> y(new Counted(deletions));
	Vyr::UseCount* blockX = x.GetCount().GetUseCount();
	Vyr::UseCount* blockY = y.GetCount().GetUseCount();
	// Block X falls from 2 to 1 and stays readable because xCopy still holds it; block Y rises
	// from 1 to 2.
	x = y;
	EXPECT_EQ(blockX->GetStrongCount(), 1);
	EXPECT_EQ(blockY->GetStrongCount(), 2);
	// Assigning an empty handle releases the last hold on the first object, while y's object lives
	// on.
	xCopy = Vyr::SharedPtr<Counted>();
	EXPECT_EQ(deletions, 1);
}

TEST(SharedPtrTest, DerivedObjectsShareAndDeleteThroughTheirOwnType)
{
	int deletions = 0;
	{
		Vyr::SharedPtr<CountedChild> child(new CountedChild(deletions));
		Vyr::SharedPtr<Counted> base(child);
		EXPECT_EQ(base.Get(), child.Get());
		EXPECT_EQ(child.GetCount().GetUseCount()->GetStrongCount(), 2);
	}
	EXPECT_EQ(deletions, 1);
}

TEST(SharedPtrTest, WeakCacheRecreatesAfterExpiry)
{
	Vyr::WeakPtr<std::string> cache;
	int created = 0;
	auto get = [&]()
	{
		// Locking gives an empty handle both before the first creation and after the cached string
		// has expired.
		Vyr::SharedPtr<std::string> value(cache);
		if (!value.IsValid())
		{
			value = Vyr::SharedPtr<std::string>(new std::string("default"));
			// The cache holds the string only weakly, so its lifetime depends on the handles
			// returned to callers.
			cache = value;
			++created;
		}
		return value;
	};
	{
		Vyr::SharedPtr<std::string> first = get();
		Vyr::SharedPtr<std::string> second = get();
		EXPECT_EQ(first.Get(), second.Get());
		EXPECT_EQ(created, 1);
	}
	// Leaving the scope released first and second, so this call finds the cache expired and
	// creates string number 2.
	Vyr::SharedPtr<std::string> third = get();
	EXPECT_EQ(created, 2);
	EXPECT_EQ(*third, "default");
}

TEST(SharedPtrTest, NullAndEmptyHolders)
{
	Vyr::SharedPtr<int> empty;
	EXPECT_FALSE(empty.IsValid());
	EXPECT_FALSE(Vyr::SharedPtr<int>(nullptr).IsValid());
	Vyr::WeakPtr<int> weak(empty);
	EXPECT_FALSE(weak.IsValid());
	EXPECT_FALSE(Vyr::SharedPtr<int>(weak).IsValid());
}

TEST(SharedPtrTest, LogTexts)
{
	testing::internal::CaptureStdout();
	Vyr::SharedPtr<int>().Log();
	Vyr::WeakPtr<int>().Log();
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"\t[SharedCount] UseCount is NULL.\t[WeakCount] UseCount is NULL.");

	Vyr::SharedPtr<int> value(new int(5));
	testing::internal::CaptureStdout();
	value.Log();
	std::string fresh = testing::internal::GetCapturedStdout();
	Vyr::WeakPtr<int> weak(value);
	testing::internal::CaptureStdout();
	weak.Log();
	std::string withWeak = testing::internal::GetCapturedStdout();
	EXPECT_NE(fresh.find("\tstrong(1)\tweak(1)"), std::string::npos) << fresh;
	EXPECT_NE(withWeak.find("\tstrong(1)\tweak(2)"), std::string::npos) << withWeak;
	// Searching backwards from position 0 can match only at the start, so this is a prefix check.
	EXPECT_EQ(fresh.rfind("\t[", 0), 0u);
}

} // namespace
