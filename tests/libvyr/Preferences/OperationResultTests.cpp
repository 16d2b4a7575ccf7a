/*
 * Checks the result types that carry success or failure, a message and, in the typed form, a
 * value. The cases follow a message from its construction to its reading, as a copy or as a shared
 * string, and show that a failed result drops its value for the type's zero.
 */
#include "PreferenceValuePrinting.h"
#include "Core/Vyr_OperationResult.h"
#include "Preferences/Vyr_PreferenceValueResult.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Vyr::OperationResult;
using Vyr::PreferenceValue;
using Vyr::PreferenceValueResult;
using Vyr::SharedPtr;
using Vyr::TypedResult;

TEST(OperationResultTest, NullOrEmptyMessageIsNoMessage)
{
	for (const char* message : {static_cast<const char*>(nullptr), ""})
	{
		const OperationResult result = OperationResult::FailedWith(message);
		EXPECT_TRUE(result.HasFailed());
		EXPECT_FALSE(result.HasSucceeded());
		EXPECT_STREQ(result.GetMessage(), "");
		ASSERT_TRUE(result.GetMessageString().IsValid());
		EXPECT_EQ(*result.GetMessageString(), "");
	}
	// One process-wide empty string stands in for every missing message.
	EXPECT_EQ(
		OperationResult::kSucceeded.GetMessageString().Get(), OperationResult::FailedWith("").GetMessageString().Get());
	EXPECT_TRUE(OperationResult::kSucceeded.HasSucceeded());
}

TEST(OperationResultTest, MessagesAreCopiedOrShared)
{
	std::string text = "Disk full.";
	const OperationResult copied = OperationResult::SucceededWith(text.c_str());
	// Changing the source text afterwards shows that a message given as a C string was copied.
	text[0] = 'X';
	EXPECT_STREQ(copied.GetMessage(), "Disk full.");

	const SharedPtr<std::string> shared(new std::string("Shared."));
	const OperationResult sharing = OperationResult::FailedWith(shared);
	// Comparing the pointers shows that the very same string is held, not an equal copy.
	EXPECT_EQ(sharing.GetMessageString().Get(), shared.Get());
	EXPECT_STREQ(sharing.GetMessage(), "Shared.");
}

TEST(OperationResultTest, FailedTypedResultsHoldZeroValues)
{
	// The 42 is passed in along with a failure and must be discarded, so callers who skip the
	// check read 0.
	EXPECT_EQ(TypedResult<int32_t>(false, "no", 42).GetValue(), 0);
	EXPECT_EQ(TypedResult<double>::FailedWith("no").GetValue(), 0.0);
	EXPECT_FALSE(TypedResult<SharedPtr<std::string>>::FailedWith("no").GetValue().IsValid());
	EXPECT_EQ(TypedResult<PreferenceValue>(false, "no", PreferenceValue(3.0)).GetValue(), PreferenceValue());

	TypedResult<int32_t> assigned = TypedResult<int32_t>::SucceededWith(7);
	EXPECT_EQ(assigned.GetValue(), 7);
	// Assigning a failure over a success must replace the old 7 and the message as well.
	assigned = TypedResult<int32_t>::FailedWith("gone");
	EXPECT_EQ(assigned.GetValue(), 0);
	EXPECT_STREQ(assigned.GetMessage(), "gone");
}

TEST(PreferenceValueResultTest, NotFoundIsToldApartFromFailure)
{
	// Not found counts as a failure too, so a caller who cares about the difference has to ask
	// IsNotFound; HasFailed is true for both.
	const PreferenceValueResult notFound = PreferenceValueResult::kPreferenceNotFound;
	EXPECT_TRUE(notFound.HasFailed());
	EXPECT_TRUE(notFound.IsNotFound());
	EXPECT_STREQ(notFound.GetMessage(), "Preference not found.");
	EXPECT_EQ(notFound.GetValue(), PreferenceValue());

	const PreferenceValueResult failed = PreferenceValueResult::FailedWith("Broken.");
	EXPECT_TRUE(failed.HasFailed());
	EXPECT_FALSE(failed.IsNotFound());

	const PreferenceValueResult found = PreferenceValueResult::SucceededWith(PreferenceValue(int16_t(9)));
	EXPECT_TRUE(found.HasSucceeded());
	EXPECT_FALSE(found.IsNotFound());
	EXPECT_EQ(found.GetValue(), PreferenceValue(int16_t(9)));
}

} // namespace
