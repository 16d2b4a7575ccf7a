// The Linux host's map view: markers and their ids, settings, the table-driven geocoder's
// answers, errors and time-out, and injected taps.
#include "NativeGame.h"

#include "linux/Native/Vyr_LinuxMapViewObject.h"

#include <fstream>

namespace
{

using VyrTest::Lines;
using VyrTest::NativeGame;

// Drives the map view from Lua and from C++ and compares the events that the script records. SetUp
// gives the geocoder one known place, creates a map with a mapLocation listener and writes an
// image for markers. Requests stay pending until Advance moves the media time, so a test first
// sees no events, then advances, then reads the answers. Events empties the record each time, so
// each check covers only what happened since the last one.
class NativeMapTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Vyr::LinuxGeocoder::Placemark harbour;
		harbour.latitude = 59.25;
		harbour.longitude = 18.5;
		harbour.street = "Harbour Road";
		harbour.city = "Lakeside";
		harbour.countryCode = "SE";
		Geocoder().AddPlace("1 Harbour Road", harbour);
		game.Run("map = native.newMapView(160, 240, 300, 300)\nmap:addEventListener('mapLocation', record)\n");
		// The map just created is the last view in the list. The pointer is not owned here and
		// must not be used once the script removes the map.
		map = static_cast<Vyr::LinuxMapViewObject*>(game.game.platform.GetNativeViews().GetViews().back());
		// With nil as the file name, pathForFile gives the folder itself.
		std::ofstream(game.Run("return system.pathForFile(nil, system.ResourceDirectory)") + "/pin.png") << "png";
	}
	Vyr::LinuxGeocoder& Geocoder() { return game.game.platform.GetGeocoder(); }
	void Advance(double seconds, int steps)
	{
		// Time moves in separate steps, so a test can stop just before a time limit and then take
		// the last step.
		for (int i = 0; i < steps; ++i)
		{
			game.game.platform.AdvanceMedia(seconds);
		}
	}

	NativeGame game;
	Vyr::LinuxMapViewObject* map = nullptr;
};

TEST_F(NativeMapTest, MarkersTakeIdsInOrderAndAFailedImageUsesOneUp)
{
	EXPECT_EQ("1", game.Run("return map:addMarker(1, 2)"));
	EXPECT_EQ("2", game.Run("return map:addMarker(3, 4, { title = 'T', imageFile = 'pin.png' })"));
	EXPECT_EQ("nil The image file specified was not valid.",
		game.Run("local id, message = map:addMarker(5, 6, { imageFile = 'none.png' }) return tostring(id) .. ' ' .. "
				 "message"));
	EXPECT_TRUE(game.Logged("The image file specified was not valid."));
	// The failed marker used up 3, so this one gets 4, yet only three markers exist.
	EXPECT_EQ("4", game.Run("return map:addMarker(7, 8, { imageFile = { filename = 'pin.png', baseDir = "
							"system.ResourceDirectory } })"));
	ASSERT_EQ(3u, map->GetMarkers().size());
	EXPECT_EQ("T", map->GetMarkers()[1].title);
	game.Run("map:removeMarker(2)");
	EXPECT_EQ(2u, map->GetMarkers().size());
	game.Run("map:removeAllMarkers()");
	EXPECT_TRUE(map->GetMarkers().empty());
	// Removing all markers does not start the ids again.
	EXPECT_EQ("5", game.Run("return map:addMarker(1, 2)"));
}

TEST_F(NativeMapTest, SettingsReadBack)
{
	// The rows run in order on one map and build on each other. An unknown map type falls back to
	// standard, while a number is ignored and leaves satellite in place.
	const struct
	{
		const char* write;
		const char* read;
		const char* expected;
	} kCases[] = {
		{"", "map.mapType", "standard"},
		{"map.mapType = 'hybrid'", "map.mapType", "hybrid"},
		{"map.mapType = 'terrain'", "map.mapType", "standard"},
		{"map.mapType = 'satellite'; map.mapType = 5", "map.mapType", "satellite"},
		{"map.isZoomEnabled = false", "map.isZoomEnabled", "false"},
		{"map.isScrollEnabled = false", "map.isScrollEnabled", "false"},
		{"", "map:getUserLocation().errorMessage", "Location services are disabled."},
		{"", "map:getUserLocation().errorCode", "-1"},
	};
	for (const auto& c : kCases)
	{
		game.Run(c.write);
		EXPECT_EQ(c.expected, game.Run(std::string("return ") + c.read)) << c.write;
	}
	double latitude = 0, longitude = 0, latitudeSpan = 0, longitudeSpan = 0;
	map->GetRegion(latitude, longitude, latitudeSpan, longitudeSpan);
	// The default is stored as a float, so it is compared with the widened float; the double 37.47
	// would differ.
	EXPECT_DOUBLE_EQ(double(37.47f), latitude);
	EXPECT_DOUBLE_EQ(double(0.01f), longitudeSpan);
	game.Run("map:setRegion(10, 20, 1, 2, false)");
	map->GetRegion(latitude, longitude, latitudeSpan, longitudeSpan);
	EXPECT_DOUBLE_EQ(20.0, longitude);
	EXPECT_DOUBLE_EQ(2.0, longitudeSpan);
}

TEST_F(NativeMapTest, RequestsAreAnsweredLaterAndTimeOut)
{
	game.Run("map:requestLocation('1 Harbour Road', record)");
	game.Run("map:requestLocation('Nowhere Lane', record)");
	EXPECT_TRUE(game.Events().empty());
	Advance(0.1, 1);
	EXPECT_EQ(game.Events(), (Lines{"mapLocation type=request isError=false latitude=59.25 longitude=18.5 request=1 Harbour Road", "mapLocation type=request errorCode=8 isError=true request=Nowhere Lane"}));
	Geocoder().SetStalled(true);
	game.Run("map:requestLocation('1 Harbour Road', record)");
	// Nine seconds bring no answer and the tenth ends the stalled request with its own error code,
	// unlike the 8 of an unknown place.
	Advance(1.0, 9);
	EXPECT_TRUE(game.Events().empty());
	Advance(1.0, 1);
	EXPECT_EQ(game.Events(), (Lines{"mapLocation type=request errorCode=-1001 isError=true request=1 Harbour Road"}));
	EXPECT_NE(std::string::npos, game.Run("map:requestLocation('x')").find("A function, or an object able to respond to mapLocation, is expected"));
}

TEST_F(NativeMapTest, TheBlockingLookupWaitsAtMostTheTimeOut)
{
	EXPECT_EQ("59.25,18.5", game.Run("local a, b = map:getAddressLocation('1 Harbour Road') return a .. ',' .. b"));
	EXPECT_TRUE(game.Logged("WARNING: getAddressLocation is deprecated. Use requestLocation instead."));
	Geocoder().SetStalled(true);
	// A stalled lookup returns 0,0 to the script instead of raising an error, and leaves no
	// request behind.
	EXPECT_EQ("0,0", game.Run("local a, b = map:getAddressLocation('1 Harbour Road') return a .. ',' .. b"));
	EXPECT_FALSE(Geocoder().HasPending());
}

TEST_F(NativeMapTest, NearestAddressAndTaps)
{
	// The point is 0.001 degrees from the known place and finds it; 0,0 is too far from it and
	// gets error 8.
	game.Run("map:nearestAddress(59.251, 18.5, record)");
	game.Run("map:nearestAddress(0, 0, record)");
	Advance(0.1, 1);
	EXPECT_EQ(game.Events(), (Lines{"mapAddress isError=false city=Lakeside", "mapAddress errorCode=8 isError=true"}));

	game.Run("id = map:addMarker(1.5, 2.5, { listener = record })");
	EXPECT_TRUE(map->TapMarker(1));
	EXPECT_EQ(1, map->GetSelectedMarker());
	// A tap on the map itself clears the selected marker, and 0 means none.
	map->Tap(3.25, 4.5);
	EXPECT_EQ(0, map->GetSelectedMarker());
	// There is no marker 9, so the tap is refused and adds no event.
	EXPECT_FALSE(map->TapMarker(9));
	EXPECT_EQ(game.Events(), (Lines{"mapMarker type=mapMarker markerId=1 latitude=1.5 longitude=2.5", "mapLocation type=ui isError=false latitude=3.25 longitude=4.5"}));
}

TEST_F(NativeMapTest, AnswersForAMapThatHasGoneAreDropped)
{
	// The request is still pending when the map goes. The collection and the frame let the removal
	// finish before time advances, so the answer finds no map to report to.
	game.Run("map:requestLocation('1 Harbour Road', record); map:removeSelf(); map = nil; collectgarbage(); "
			 "display._collectOrphans()");
	game.Frame();
	Advance(0.1, 2);
	EXPECT_TRUE(game.Events().empty());
}

} // namespace
