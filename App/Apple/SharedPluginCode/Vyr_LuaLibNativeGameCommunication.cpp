// The Lua library "plugin.nativeGameCommunication": messaging with the menus, the orientation lock,
// and the image and audio functions. Every function has the library object's userdata as upvalue 1.
#include "Vyr_BridgeAudioLua.h"
#include "Vyr_BridgeImages.h"
#include "Vyr_BridgeText.h"
#include "Vyr_CommunicationDelegate.h"
#include "Vyr_PluginGameCommunication.h"

#include "BridgeMessage.h"
#include "MainQueue.h"
#include "MenuPresenter.h"
#include "NotificationCenter.h"
#include "orvane/OrvaneLibrary.h"
#include "orvane/OrvaneLua.h"

#include "lauxlib.h"
#include "lua.h"

namespace Vyr
{

namespace
{

// Has to stay equal to the event name used in DispatchToLua, since listeners are accepted by this
// name.
constexpr const char kEventName[] = "PluginGameCommunicationEvent";

// The state that outlives coroutines: events are dispatched there.
lua_State* MainState(lua_State* L)
{
	lua_State* thread = OrvaneLuaGetOrvaneThread(L);
	return thread ? thread : L;
}

// Registers argument 1 as the listener for menu messages. Without a valid listener it logs the
// error, but the delegate still starts observing, so the game's requests reach the presenter, and
// a listener held earlier stays in place.
int Listen(lua_State* L)
{
	PluginGameCommunication* library = PluginGameCommunication::ToLibrary(L);
	OrvaneLuaRef listener = nullptr;
	if (OrvaneLuaIsListener(L, 1, kEventName))
	{
		listener = OrvaneLuaNewRef(L, 1);
	}
	else
	{
		OrvaneLog("Error: You need to set a listener in listener method\n");
	}
	CommunicationDelegate& delegate = CommunicationDelegate::Shared();
	// The delegate moves to the new reference before the old one is deleted below, so it is not
	// left pointing at a deleted one.
	delegate.Listen(MainState(L), listener);
	// The newest listener replaces the one held, so no reference is left behind.
	if (listener && library)
	{
		OrvaneLuaRef held = library->GetListener();
		// Initialize refuses while a listener is held. On a second listen it returns false, the
		// old reference is deleted, Clear empties the slot and the repeated call stores the new
		// one.
		if (!library->Initialize(listener))
		{
			OrvaneLuaDeleteRef(L, held);
			library->Clear();
			library->Initialize(listener);
		}
	}
	return 0;
}

int StopListening(lua_State* L)
{
	PluginGameCommunication* library = PluginGameCommunication::ToLibrary(L);
	OrvaneLuaRef listener = library ? library->GetListener() : nullptr;
	// The delegate lets go of the reference before it is deleted. A message already queued then
	// finds no listener in Route and is dropped.
	CommunicationDelegate::Shared().StopListening(listener);
	if (library)
	{
		OrvaneLuaDeleteRef(L, listener);
		library->Clear();
	}
	return 0;
}

// Argument 1 is the type and argument 2 the message. Both are copied out of Lua before the post
// because the job runs later, when the arguments are no longer on the stack. The sender mark makes
// Route treat the message as a request to the presenter.
int SendMessage(lua_State* L)
{
	std::string message = BridgeArgumentText(L, 2);
	std::string type = BridgeArgumentText(L, 1);
	Kit::MainQueue::shared().post(
		[message = std::move(message), type = std::move(type)]
		{
			Kit::NotificationCenter::defaultCenter().post(BridgeMessage::notificationName,
				{{BridgeMessage::messageKey, message}, {BridgeMessage::typeKey, type},
					{BridgeMessage::fromKey, BridgeMessage::fromLua}});
		});
	return 0;
}

int LockOrientation(lua_State* L)
{
	std::string value = BridgeArgumentText(L, 1);
	Kit::MainQueue::shared().post(
		[value = std::move(value)]
		{
			// The orientation travels as the notification's object, which is where
			// AppOrvaneDelegate reads it, and not among the keyed values.
			Kit::NotificationCenter::defaultCenter().post(
				Kit::Notification{BridgeMessage::orientationNotificationName, value, {}});
		});
	return 0;
}

// A missing field gives the fallback, while a value that is neither a number nor a numeric string
// raises a Lua error. The field is popped again, so the stack height is unchanged.
float OptionalNumber(lua_State* L, int table, const char* key, float fallback)
{
	lua_getfield(L, table, key);
	lua_Number value = luaL_optnumber(L, -1, fallback);
	lua_pop(L, 1);
	return static_cast<float>(value);
}

int SaveGrayScale(lua_State* L)
{
	std::string input = BridgeArgumentText(L, 1);
	std::string output = BridgeArgumentText(L, 2);
	// Fields absent from the table keep their defaults: {contrast = 2} leaves brightness at 0.4
	// and saturation at 1. The script gets no result, so success or failure shows only in the log.
	GrayScaleOptions options;
	if (lua_istable(L, 3))
	{
		options.contrast = OptionalNumber(L, 3, "contrast", options.contrast);
		options.brightness = OptionalNumber(L, 3, "brightness", options.brightness);
		options.saturation = OptionalNumber(L, 3, "saturation", options.saturation);
	}
	SaveGrayScaleImage(input, output, options);
	return 0;
}

int GetImageBrightness(lua_State* L)
{
	// The file is read and decoded during the call, so the script waits for it.
	lua_pushnumber(L, ImageBrightness(BridgeArgumentText(L, 1)));
	return 1;
}

} // namespace

// Works only inside functions that Open registered, because luaL_openlib gives them the library
// object as their first upvalue.
PluginGameCommunication* PluginGameCommunication::ToLibrary(lua_State* L)
{
	// The exported reader takes stack indices only, so the upvalue is copied onto the stack.
	lua_pushvalue(L, lua_upvalueindex(1));
	void* library = OrvaneLuaToUserdata(L, -1);
	lua_pop(L, 1);
	return static_cast<PluginGameCommunication*>(library);
}

// Runs as the collector of the library object, which therefore arrives as argument 1 and not as an
// upvalue.
int PluginGameCommunication::Finalizer(lua_State* L)
{
	PluginGameCommunication* library = static_cast<PluginGameCommunication*>(OrvaneLuaToUserdata(L, 1));
	// The state is going away: the delegate must not dispatch to it afterwards.
	CommunicationDelegate::Shared().Forget(MainState(L));
	if (library)
	{
		OrvaneLuaDeleteRef(L, library->GetListener());
		delete library;
	}
	return 0;
}

int PluginGameCommunication::Open(lua_State* L)
{
	CommunicationDelegate& delegate = CommunicationDelegate::Shared();
	std::shared_ptr<MenuPresenter> presenter = MenuPresenter::make();
	// The host is read once, so SetMenuHost has to run before the library is opened for this
	// presenter to get it.
	presenter->setViewController(delegate.GetMenuHost());
	delegate.SetMenuPresenter(presenter);

	OrvaneLuaInitializeGCMetatable(L, kMetatableName, Finalizer);
	// Lua owns the new object from here, and Finalizer deletes it. The metatable has to be set up
	// first, since the push names it.
	OrvaneLuaPushUserdata(L, new PluginGameCommunication(), kMetatableName);
	const luaL_Reg functions[] = {{"listen", Listen}, {"stopListening", StopListening}, {"sendMessage", SendMessage},
		{"saveGrayScale", SaveGrayScale}, {"getImageBrightness", GetImageBrightness},
		{"lockOrientation", LockOrientation}, {"loadAudio", LoadAudio}, {nullptr, nullptr}};
	// Takes the userdata off the stack as the one upvalue shared by the functions, and leaves the
	// library table in its place.
	luaL_openlib(L, "plugin.nativeGameCommunication", functions, 1);
	// Leaves the stack as it found it, so the library table is still on top to be returned. It
	// also creates the metatable that loadAudio attaches to its objects.
	OpenAudioMetatable(L);
	return 1;
}

} // namespace Vyr

// Lua's require derives this symbol from the module name, with the dot turned into an underscore,
// so the two must change together.
extern "C" ORVANE_EXPORT int luaopen_plugin_nativeGameCommunication(lua_State* L)
{
	return Vyr::PluginGameCommunication::Open(L);
}
