// The table every event kind pushes: its fields, their types, and the fields it leaves out.

#include "EventTableText.h"

#include "Events/Vyr_DeviceEvent.h"
#include "Display/Scene/Vyr_HitEvent.h"
#include "Events/Vyr_Event.h"
#include "Events/Vyr_InputEvent.h"
#include "Input/Vyr_PlatformInputDevice.h"
#include "Display/Scene/Vyr_RelativeTouchEvent.h"
#include "Events/Vyr_ServiceEvent.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>

using namespace Vyr;

namespace
{

// Any non-null allocator names the descriptor.
const InputDeviceDescriptor kGamepad1(reinterpret_cast<Vyr_Allocator*>(1), InputDeviceType::Gamepad(), 1);

// Stands in for a real input device in the rows that pass &kDevice. PushTo leaves exactly one
// value on the stack, and because that value is a plain string, the device field reads "s:the
// device" in the expected text. A table or userdata pushed here would come out of ValueText in
// another form and break those rows.
class FakeDevice : public PlatformInputDevice
{
public:
	FakeDevice() :
		PlatformInputDevice(kGamepad1)
	{
	}
	void PushTo(lua_State* L) const override { lua_pushliteral(L, "the device"); }
};

// The axis counterpart of FakeDevice, built as axis 1 of the same gamepad descriptor. It too
// pushes a string, so the axis field can be compared as text.
class FakeAxis : public PlatformInputAxis
{
public:
	FakeAxis() :
		PlatformInputAxis(InputAxisDescriptor(kGamepad1, 1))
	{
	}
	void PushTo(lua_State* L) const override { lua_pushliteral(L, "the axis"); }
	// Halving keeps the two readings of the axis row apart: a raw 0.5 must appear as rawValue 0.5
	// and normalizedValue 0.25. If this returned its input, an event that pushed the raw value
	// twice would still match.
	float GetNormalizedValue(float rawValue) const override { return rawValue / 2; }
};

// Both fakes must be defined after kGamepad1, since objects of static duration in one file are
// initialised in order and these constructors read it. The rows keep only their addresses, so the
// fakes have to live as long as the tests run.
const FakeDevice kDevice;
const FakeAxis kAxis;

// One row of the table: how to build an event and the full text its pushed table must give. The
// rows are copied into the test parameters, so the members have to be copyable.
struct Case
{
	// Also the source of the test's name, so it must be non-empty and stay unique once its
	// punctuation and spaces have become underscores.
	const char* label;
	// A factory and not a finished event, because a std::unique_ptr could not be copied along with
	// the row. Each call builds a new event, and none exists until its test runs.
	std::function<std::unique_ptr<MEvent>()> make;
	// Keys stand in the byte order of std::map, so x comes before xDelta and xDelta before xStart.
	// Numbers are printed with %.6g: a colour channel of 128 is 128/255 and reads 0.501961. The
	// comparison covers the whole text, so a field the event adds or drops fails the row.
	const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Case. Without it a failing row would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
	*os << c.label;
}

// Takes its arguments by value, so arrays such as kGravity decay to pointers and only the pointer
// is kept; what it points to must outlive the tests, as literals and the constants below do. The
// deduced types also choose the event's constructor, which is why rows write 1u, 0.5f or
// int64_t(2). A null pointer has to be spelled nullptr, because a 0 would be captured as an int
// and no longer convert to a pointer.
template <typename Event, typename... Arguments>
std::function<std::unique_ptr<MEvent>()> Make(Arguments... arguments)
{
	return [=]
	{ return std::make_unique<Event>(arguments...); };
}

// The three arrays differ from one another on every axis (x is 0.5, 0.25 and 1), so a field filled
// from the wrong array shows up in the accelerometer row.
const double kGravity[3] = {0.5, -1, 0};
const double kInstant[3] = {0.25, 0, 1};
const double kRaw[3] = {1, 2, 3};
// The null is an entry and not a terminator: the row passes a count of 2 and expects it as an
// empty string, giving t:[s:--level,s:].
const char* const kArguments[] = {"--level", nullptr};

// Many rows pin an edge. A system type of 9 or a video phase of 5 drops the field, while touch
// phase 9 becomes cancelled. Touch deltas lose their fraction toward zero: 1 - 3.5 = -2.5 gives
// -2, and 2 - 0.5 = 1.5 gives 1. A pressure of -1 leaves the field out but 0 is kept. Network
// status 0 is an error without a status field, and its null response becomes an empty string.
const Case kCases[] = {
	{"system type", Make<SystemEvent>(2), "name=s:system type=s:applicationSuspend"},
	{"system type outside the table", Make<SystemEvent>(9), "name=s:system"},
	{"internal system", Make<InternalSystemEvent>(3), "name=s:_internalSystem type=s:applicationResume"},
	{"open without arguments", Make<SystemOpenEvent>(nullptr),
		"commandLineArgs=t:[] name=s:system type=s:applicationOpen"},
	{"open with url, arguments and folder",
		[]
		{
			// Make can only construct, and this row needs setters called afterwards, so it has a
			// lambda of its own. The row before it shows the defaults: a null url is left out, yet
			// commandLineArgs is still pushed as an empty table.
			auto event = std::make_unique<SystemOpenEvent>("orvane://level/3");
			event->SetCommandLineArgs(2, kArguments);
			// The folder is a field only once it has been set; the row without arguments expects
			// no commandLineDir at all.
			event->SetCommandLineDir("/games");
			return event;
		},
		"commandLineArgs=t:[s:--level,s:] commandLineDir=s:/games name=s:system type=s:applicationOpen "
		"url=s:orvane://level/3"},
	{"portrait to landscapeLeft", Make<OrientationEvent>(4, 1), "delta=n:90 name=s:orientation type=s:landscapeLeft"},
	{"portrait to landscapeRight", Make<OrientationEvent>(2, 1),
		"delta=n:-90 name=s:orientation type=s:landscapeRight"},
	{"faceUp to portrait", Make<OrientationEvent>(1, 5), "delta=n:0 name=s:orientation type=s:portrait"},
	{"resize", Make<ResizeEvent>(), "name=s:resize"},
	{"memory warning", Make<MemoryWarningEvent>(), "name=s:memoryWarning"},
	{"window state", Make<WindowStateEvent>(false), "name=s:windowState phase=s:background"},
	{"remote notification", Make<AppNotificationEvent>(1, 2),
		"applicationState=s:inactive name=s:notification type=s:remote"},
	{"local notification", Make<AppNotificationEvent>(0, 0),
		"applicationState=s:background name=s:notification type=s:local"},
	{"accelerometer", Make<AccelerometerEvent>(kGravity, kInstant, kRaw, true, 0.1, &kDevice),
		"deltaTime=n:0.1 device=s:the device isShake=b:true name=s:accelerometer xGravity=n:0.5 xInstant=n:0.25 "
		"xRaw=n:1 yGravity=n:-1 yInstant=n:0 yRaw=n:2 zGravity=n:0 zInstant=n:1 zRaw=n:3"},
	{"gyroscope without device", Make<GyroscopeEvent>(1.0, 2.0, 3.0, 0.5, nullptr),
		"deltaTime=n:0.5 name=s:gyroscope xRotation=n:1 yRotation=n:2 zRotation=n:3"},
	{"location error", Make<LocationEvent>("denied", 2), "errorCode=n:2 errorMessage=s:denied name=s:location"},
	{"location fix with accuracy 0", Make<LocationEvent>(1.0, 2.0, 3.0, 0.0, 4.0, 5.0, 6.0),
		"accuracy=n:0 altitude=n:3 direction=n:5 latitude=n:1 longitude=n:2 name=s:location speed=n:4 time=n:6"},
	{"heading", Make<HeadingEvent>(90.0, 92.5), "geographic=n:90 magnetic=n:92.5 name=s:heading"},
	{"colour sample", Make<ColorSampleEvent>(1.5f, 2.0f, ColorSampleEvent::Color{255, 0, 51, 128}),
		"a=n:0.501961 b=n:0.2 g=n:0 name=s:colorSample r=n:1 x=n:1.5 y=n:2"},
	{"input device status", Make<InputDeviceStatusEvent>(&kDevice, true, false),
		"connectionStateChanged=b:true device=s:the device name=s:inputDeviceStatus reconfigured=b:false"},
	{"key of a device", Make<KeyEvent>(&kDevice, 1, "buttonA", 96, true, false, true, false),
		"descriptor=s:Gamepad 1: buttonA device=s:the device isAltDown=b:false isCommandDown=b:false "
		"isCtrlDown=b:true isShiftDown=b:true keyName=s:buttonA name=s:key nativeKeyCode=n:96 phase=s:up"},
	{"key of no device, unknown phase", Make<KeyEvent>(nullptr, 7, "a", 4, false, false, false, true),
		"descriptor=s:a isAltDown=b:false isCommandDown=b:true isCtrlDown=b:false isShiftDown=b:false keyName=s:a "
		"name=s:key nativeKeyCode=n:4 phase=s:unknown"},
	{"character", Make<CharacterEvent>(nullptr, "é"), "character=s:é name=s:character"},
	{"axis", Make<AxisEvent>(&kDevice, &kAxis, 0.5f),
		"axis=s:the axis device=s:the device name=s:axis normalizedValue=n:0.25 rawValue=n:0.5"},
	{"relative touch ended", Make<RelativeTouchEvent>(3u, 4.5f, -2.0f, int64_t(2)),
		"name=s:relativeTouch phase=s:ended tapCount=n:2 time=n:0 x=n:4.5 xDelta=n:4 xStart=n:0 y=n:-2 yDelta=n:-2 "
		"yStart=n:0"},
	{"relative touch moved", Make<RelativeTouchEvent>(1u, 1.0f, 2.0f, int64_t(2)),
		"name=s:relativeTouch phase=s:moved time=n:0 x=n:1 xDelta=n:1 xStart=n:0 y=n:2 yDelta=n:2 yStart=n:0"},
	{"touch moved with pressure", Make<TouchEvent>(1u, 10.5f, 20.25f, 4.0f, 8.0f, 0.5f),
		"name=s:touch phase=s:moved pressure=n:0.5 time=n:0 x=n:10.5 xDelta=n:6 xStart=n:4 y=n:20.25 yDelta=n:12 "
		"yStart=n:8"},
	{"touch without pressure, deltas truncated toward zero", Make<TouchEvent>(3u, 1.0f, 2.0f, 3.5f, 0.5f, -1.0f),
		"name=s:touch phase=s:ended time=n:0 x=n:1 xDelta=n:-2 xStart=n:3.5 y=n:2 yDelta=n:1 yStart=n:0.5"},
	{"touch phase beyond cancelled", Make<TouchEvent>(9u, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f),
		"name=s:touch phase=s:cancelled pressure=n:0 time=n:0 x=n:0 xDelta=n:0 xStart=n:0 y=n:0 yDelta=n:0 yStart=n:0"},
	{"tap", Make<TapEvent>(2, 5.0f, 6.0f), "name=s:tap numTaps=n:2 time=n:0 x=n:5 y=n:6"},
	{"drag", Make<DragEvent>(1.0f, 2.0f, 4.5f, -1.5f), "name=s:drag time=n:0 x=n:4.5 xDelta=n:3 y=n:-1.5 yDelta=n:-3"},
	{"mouse down", Make<MouseEvent>(MouseEvent::kDown, 3.0f, 4.0f, 0.0f, -1.5f, 2, uint8_t(MouseEvent::kPrimaryButton | MouseEvent::kMiddleButton), uint8_t(MouseEvent::kShift | MouseEvent::kCommand)),
		"clickCount=n:2 isAltDown=b:false isCommandDown=b:true isCtrlDown=b:false isMiddleButtonDown=b:true "
		"isPrimaryButtonDown=b:true isSecondaryButtonDown=b:false isShiftDown=b:true name=s:mouse scrollX=n:0 "
		"scrollY=n:-1.5 time=n:0 type=s:down x=n:3 y=n:4"},
	{"axis without axis", Make<AxisEvent>(nullptr, nullptr, 0.5f), "name=s:axis rawValue=n:0.5"},
	{"map address", Make<MapAddressEvent>("Main St", nullptr, "Springfield", nullptr, "OR", nullptr, "97403", "USA", "US"),
		"city=s:Springfield country=s:USA countryCode=s:US isError=b:false name=s:mapAddress postalCode=s:97403 "
		"region=s:OR street=s:Main St"},
	{"map address error", Make<MapAddressEvent>("no address", 8),
		"errorCode=n:8 errorMessage=s:no address isError=b:true name=s:mapAddress"},
	{"map location picked", Make<MapLocationEvent>(1.0, 2.0),
		"isError=b:false latitude=n:1 longitude=n:2 name=s:mapLocation type=s:ui"},
	{"map location requested", Make<MapLocationEvent>("home", 1.0, 2.0),
		"isError=b:false latitude=n:1 longitude=n:2 name=s:mapLocation request=s:home type=s:request"},
	{"map location error", Make<MapLocationEvent>("lost", 3, "home", 0),
		"errorCode=n:3 errorMessage=s:lost isError=b:true name=s:mapLocation request=s:home type=s:request"},
	{"map marker", Make<MapMarkerEvent>(7, 1.0, 2.0),
		"latitude=n:1 longitude=n:2 markerId=n:7 name=s:mapMarker type=s:mapMarker"},
	{"url loaded", Make<UrlRequestEvent>("http://a", 6), "name=s:urlRequest type=s:loaded url=s:http://a"},
	{"url failure", Make<UrlRequestEvent>("http://a", "offline", -1009),
		"errorCode=n:-1009 errorMessage=s:offline name=s:urlRequest url=s:http://a"},
	{"user input began", Make<UserInputEvent>(0), "name=s:userInput phase=s:began"},
	{"user input editing", Make<UserInputEvent>(2, 1, "b", "ac", "abc"),
		"name=s:userInput newCharacters=s:b numDeleted=n:1 oldText=s:ac phase=s:editing startPosition=n:2 "
		"text=s:abc"},
	{"network status 0", Make<NetworkRequestEvent>("http://a", nullptr, 0, nullptr),
		"isError=b:true name=s:networkRequest response=s: url=s:http://a"},
	{"network status 200", Make<NetworkRequestEvent>("http://a", "ok", 200, "Content-Type: text/plain"),
		"header=s:Content-Type: text/plain isError=b:false name=s:networkRequest response=s:ok status=n:200 "
		"url=s:http://a"},
	{"network failure", Make<NetworkRequestEvent>("http://a", "timed out"),
		"isError=b:true name=s:networkRequest response=s:timed out url=s:http://a"},
	{"ads request", Make<AdsRequestEvent>("house", true), "isError=b:true name=s:adsRequest provider=s:house"},
	{"popup closed", Make<PopupClosedEvent>("mail", true), "cancelled=b:true name=s:popupClosed type=s:mail"},
	{"video ended", Make<VideoEvent>(1), "name=s:video phase=s:ended"},
	{"video phase outside the table", Make<VideoEvent>(5), "name=s:video"},
	{"finalize", Make<FinalizeEvent>(), "name=s:finalize"},
	{"completion", Make<CompletionEvent>(), "name=s:completion"},
	{"game network error", Make<GameNetworkEvent>("signed out", 4),
		"errorCode=n:4 errorMessage=s:signed out name=s:gameNetwork"},
	{"fbconnect dialog", Make<FBConnectEvent>(2), "isError=b:false name=s:fbconnect response=s: type=s:dialog"},
	{"fbconnect login", Make<FBConnectSessionEvent>("token", 99.0),
		"expiration=n:99 isError=b:false name=s:fbconnect phase=s:login response=s: token=s:token type=s:session"},
	{"fbconnect login failed", Make<FBConnectSessionEvent>(1, "bad password"),
		"isError=b:true name=s:fbconnect phase=s:loginFailed response=s:bad password type=s:session"},
	{"fbconnect request", Make<FBConnectRequestEvent>("{}", false),
		"didComplete=b:false isError=b:false name=s:fbconnect response=s:{} type=s:request"},
	{"fbconnect dialog completed", Make<FBConnectRequestEvent>(nullptr, false, true),
		"didComplete=b:true isError=b:false name=s:fbconnect response=s: type=s:dialog"},
};

// Gives every row its own Lua state, so nothing one event leaves behind can reach the next.
class EventTable : public ::testing::TestWithParam<Case>
{
protected:
	// No standard libraries are opened. The stack starts empty, which the height check at the end
	// of the test relies on.
	void SetUp() override { L = luaL_newstate(); }
	void TearDown() override { lua_close(L); }
	lua_State* L = nullptr;
};

// Runs once for each row of kCases. The event is a local of the test body, so it is destroyed
// before TearDown closes the state.
TEST_P(EventTable, PushesItsFields)
{
	const Case& c = GetParam();
	std::unique_ptr<MEvent> event = c.make();
	// If Push does not return 1 with a table on top, the text is "(no table)", which matches no
	// row, so that failure is reported here as well.
	EXPECT_EQ(c.expected, VyrTest::EventTableText(L, *event));
	// EventTableText puts the stack back to its height on entry, which is 0 in a new state.
	EXPECT_EQ(0, lua_gettop(L));
}

// The last argument names the tests, so a row can be picked by its label in a filter instead of by
// its index.
INSTANTIATE_TEST_SUITE_P(EveryKind, EventTable, ::testing::ValuesIn(kCases),
	[](const ::testing::TestParamInfo<Case>& info)
	{
		std::string name;
		for (const char* c = info.param.label; *c; ++c)
		{
			// GoogleTest accepts only letters, digits and underscores in these names, so "key of
			// no device, unknown phase" becomes key_of_no_device__unknown_phase. The cast is
			// needed because std::isalnum is undefined for a negative char.
			name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
		}
		return name;
	});

} // namespace
