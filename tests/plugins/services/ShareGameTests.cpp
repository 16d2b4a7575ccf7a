// The share popup played by games: the test answers the sheets as the user would, with the
// activities joined to a platform whose photo folder is under the test's data root and whose
// URL opener is a script that writes down the arguments it was given.

#include "ServiceGameHost.h"

#include "Vyr_ServiceKits.h"
#include "linux/Vyr_LinuxDeviceProfile.h"

#include "ShareSheet.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace VyrTest
{
namespace
{

// A 1x1 opaque white PNG.
const unsigned char kPixelPNG[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
	0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE,
	0x00, 0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0xF8, 0xFF, 0xFF, 0x3F, 0x00, 0x05, 0xFE, 0x02,
	0xFE, 0xDC, 0xCC, 0x59, 0xE7, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// A file that can't be opened reads as an empty string, so an opener that never ran shows up as a
// failed comparison.
std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Four sheets open one after another: the first, second and fourth are answered with an activity,
// the third is cancelled. What each sheet held is recorded during the run and checked after it.
TEST(ShareGame, ActivitiesAnswerTheListener)
{
	ServiceGame game("share");
	// Written after the constructor, which makes the game folder, and before Run loads the game.
	// The temporary stream closes at the end of the statement, so the file is whole by then.
	std::ofstream(game.GamePath() + "/pixel.png", std::ios::binary).write(reinterpret_cast<const char*>(kPixelPNG), sizeof kPixelPNG);
	const std::string opened = game.folder.Path() + "/opened";
	const std::string opener = game.folder.Path() + "/opener";
	std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << opened << "'\n";
	// A newly written file has no execute bit, and the script needs one to be started.
	std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
	setenv("WAYLAND_DISPLAY", "vyr-test", 1);

	std::vector<Kit::ShareRequest> shown;
	std::vector<std::vector<Kit::ShareActivity>> offered;
	game.Run(
		[&](Vyr::LinuxPlatform& platform)
		{
			platform.SetURLOpener(opener);
			Vyr::ConnectServiceKits(platform, Vyr::LinuxDeviceProfile::Phone());
		},
		[&](Vyr::Runtime&)
		{
			Kit::ShareSheet& sheet = Kit::ShareSheet::shared();
			if (!sheet.isOpen())
			{
				return;
			}
			// The request is copied before the sheet is answered, because the checks need it after
			// the run. The size after the push is also the sheet's number, counted from 1, for the
			// switch below.
			shown.push_back(*sheet.openRequest());
			offered.push_back(sheet.openActivities());
			switch (shown.size())
			{
			case 1:
				// A refused choice must leave the sheet open: the next line chooses again on the
				// same sheet.
				EXPECT_FALSE(sheet.choose(Kit::ShareSheet::mailActivity)) << "mail was excluded";
				EXPECT_TRUE(sheet.choose(Kit::ShareSheet::openLinkActivity));
				break;
			case 2:
				EXPECT_TRUE(sheet.choose(Kit::ShareSheet::saveImageActivity));
				break;
			case 4:
				EXPECT_TRUE(sheet.choose(Kit::ShareSheet::copyActivity));
				break;
			// The third sheet comes here, and so would an unexpected fifth, which the count after
			// the run then reports.
			default:
				sheet.cancel();
			}
		});
	game.ExpectPassed();

	ASSERT_EQ(4u, shown.size());
	const std::vector<Kit::ShareItem>& items = shown[0].items;
	ASSERT_EQ(4u, items.size());
	EXPECT_EQ(Kit::ShareItem::text, items[0].kind);
	EXPECT_EQ("Hello", items[0].value);
	EXPECT_EQ(Kit::ShareItem::url, items[1].kind);
	EXPECT_EQ(Kit::ShareItem::image, items[2].kind);
	EXPECT_EQ("7", items[3].value) << "a number is shared as its text";
	EXPECT_EQ((std::vector<std::string>{"UIActivityTypeMail", "org.example.own"}), shown[0].excludedActivities);
	EXPECT_FALSE(shown[0].popover) << "a phone shows a sheet, not a popover";
	std::vector<std::string> types;
	for (const Kit::ShareActivity& activity : offered[0])
	{
		types.push_back(activity.type);
	}
	// The order counts too. Mail is missing only because the request excluded it; text and links
	// otherwise offer it.
	EXPECT_EQ((std::vector<std::string>{Kit::ShareSheet::copyActivity, Kit::ShareSheet::openLinkActivity,
				  Kit::ShareSheet::saveImageActivity}),
		types);

	// The link reached the opener as its one argument, shell characters and all.
	EXPECT_EQ("1|https://example.com/a b?x=1;touch /tmp/shell-ran\n", ReadFile(opened));
	// The search covers the whole data root, so the test doesn't depend on where in it the photo
	// folder lies. The game's own pixel.png is in a sibling folder and isn't counted.
	size_t photos = 0;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(game.DataRoot()))
	{
		if (entry.is_regular_file() && entry.path().extension() == ".png")
		{
			++photos;
			EXPECT_EQ(sizeof kPixelPNG, std::filesystem::file_size(entry.path()));
		}
	}
	EXPECT_EQ(1u, photos) << "the image went into the photo folder";
	EXPECT_EQ("Copied text", Kit::ShareSheet::shared().copiedText());

	// The closing newline is part of each match, so a message with more text after it would not be
	// found.
	const char* const kWarnings[] = {
		"WARNING: [options.items] The item type(bogus) at index(3) is not supported.\n",
		"WARNING: [options.items] Cannot process item at index (4). It's a number instead of a table.\n",
		"WARNING: [options.items] The item at index(5) is missing the 'type' property.\n",
		"WARNING: [options.items] The item type(image) at index(7) is not supported.\n",
		"WARNING: [options.excludedActivities] Item at index (2) was not a valid activity string.\n",
	};
	for (const char* warning : kWarnings)
	{
		EXPECT_NE(std::string::npos, game.log.find(warning)) << warning;
	}
}

TEST(ShareGame, TabletPopoversPointAtTheirAnchor)
{
	ServiceGame game("share_tablet");
	std::vector<Kit::ShareRequest> shown;
	game.Run([](Vyr::LinuxPlatform& platform)
		{ Vyr::ConnectServiceKits(platform, Vyr::LinuxDeviceProfile::Tablet()); },
		[&](Vyr::Runtime&)
		{
			if (Kit::ShareSheet::shared().isOpen())
			{
				// The copy has to come before cancel, which ends the sheet and lets the game go on
				// to its next one.
				shown.push_back(*Kit::ShareSheet::shared().openRequest());
				Kit::ShareSheet::shared().cancel();
			}
		});
	game.ExpectPassed();
	ASSERT_EQ(8u, shown.size());
	// One value for each sheet in the order they opened. The loop indexes this array by the number
	// of sheets, so its length must stay equal to the count asserted above.
	const unsigned kArrows[] = {4, 3, 15, 15, 6, 15, 15, 15};
	for (size_t i = 0; i < shown.size(); ++i)
	{
		EXPECT_TRUE(shown[i].popover);
		EXPECT_EQ(kArrows[i], shown[i].arrowDirections) << "sheet " << i + 1;
	}
	// Without a whole origin: the bottom centre of the view, with no size.
	int width = 0;
	int height = 0;
	// The game logs its view size as "view W H". The first "view " in the log is the one parsed,
	// so an earlier message with that text would break the reading.
	const size_t view = game.log.find("view ");
	ASSERT_NE(std::string::npos, view);
	ASSERT_EQ(2, sscanf(game.log.c_str() + view, "view %d %d", &width, &height));
	const Kit::ShareRect& bottom = shown[0].anchor;
	// Dividing by 2.0 keeps the half of an odd width: 101 gives 50.5.
	EXPECT_DOUBLE_EQ(width / 2.0, bottom.x);
	EXPECT_DOUBLE_EQ(height, bottom.y);
	EXPECT_EQ(0, bottom.width);
	EXPECT_EQ(0, bottom.height);
	// From content units to the view's: the rectangle keeps its shape.
	const Kit::ShareRect& given = shown[7].anchor;
	EXPECT_GT(given.width, 0);
	// A uniform scale keeps the 2:1 ratio whatever the view's size; the tolerance allows for
	// rounding in the conversion.
	EXPECT_NEAR(given.width / given.height, 2.0, 1e-6);
}

TEST(ShareSheet, ActivitiesFitTheItems)
{
	using Kit::ShareItem;
	struct Case
	{
		std::vector<ShareItem> items;
		std::vector<std::string> excluded;
		std::vector<std::string> offered;
	};
	// Each row holds the items, the excluded activities and the activities expected, in order. In
	// the third row a link with copy excluded leaves mail and open link.
	const Case kCases[] = {
		{{}, {}, {}},
		{{{ShareItem::text, "a"}}, {}, {Kit::ShareSheet::copyActivity, Kit::ShareSheet::mailActivity}},
		{{{ShareItem::url, "https://a"}}, {Kit::ShareSheet::copyActivity},
			{Kit::ShareSheet::mailActivity, Kit::ShareSheet::openLinkActivity}},
		{{{ShareItem::image, "/p.png"}}, {}, {Kit::ShareSheet::saveImageActivity}},
	};
	for (const Case& test : kCases)
	{
		Kit::ShareRequest request;
		request.items = test.items;
		request.excludedActivities = test.excluded;
		std::vector<std::string> offered;
		for (const Kit::ShareActivity& activity : Kit::ShareSheet::activitiesFor(request))
		{
			offered.push_back(activity.type);
		}
		EXPECT_EQ(test.offered, offered);
	}
	// Text and link are joined by a newline (%0A) and the image between them is skipped without an
	// empty line. The "&" must become %26, or it would end the body field and start another.
	EXPECT_EQ("mailto:?body=a%20b%26c%0Ahttps%3A%2F%2Fx.org%2F%3Fq%3D1",
		Kit::ShareSheet::mailURL({{ShareItem::text, "a b&c"}, {ShareItem::image, "/p.png"}, {ShareItem::url, "https://x.org/?q=1"}}));
}

} // namespace
} // namespace VyrTest
