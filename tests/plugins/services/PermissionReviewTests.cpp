// The permission and review plug-ins played by games, with the photo library's and the
// store's stand-ins answering as the test says.

#include "ServiceGameHost.h"

#include "PhotoLibrary.h"
#include "StoreReview.h"

namespace VyrTest
{
namespace
{

struct PermissionCase
{
	const char* answer;
	Kit::PhotoLibrary::AccessAnswer access;
};

class PermissionGame : public ::testing::TestWithParam<PermissionCase>
{
};

TEST_P(PermissionGame, AnswersTheFirstListener)
{
	const PermissionCase& answer = GetParam();
	Kit::PhotoLibrary::shared().setAuthorizationStatus(Kit::PhotoLibrary::notDetermined);
	Kit::PhotoLibrary::shared().setAccessAnswer(answer.access);
	setenv("VYR_TEST_ANSWER", answer.answer, 1);
	ServiceGame game("permission");
	game.Run();
	game.ExpectPassed();
}

INSTANTIATE_TEST_SUITE_P(Answers, PermissionGame,
	::testing::Values(PermissionCase{"allow", {true, 2, 0}}, PermissionCase{"deny", {false, 0, -3311}},
		PermissionCase{"other", {false, 0, -1}}),
	[](const ::testing::TestParamInfo<PermissionCase>& info)
	{ return std::string(info.param.answer); });

TEST(ReviewGame, InitKeepsTheFirstListenerAndShowAsksTheStore)
{
	ServiceGame game("review");
	game.Run();
	game.ExpectPassed();
	EXPECT_EQ(1, Kit::StoreReview::shared().requestCount());
}

} // namespace
} // namespace VyrTest
