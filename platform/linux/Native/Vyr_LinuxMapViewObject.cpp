// The map's keys and methods, then taps. Geocoder answers reach Lua through listener
// resources; a map that is gone before its answer only drops it.
#include "linux/Native/Vyr_LinuxMapViewObject.h"

#include "Core/Vyr_Log.h"
#include "Core/Vyr_String.h"
#include "Display/Lua/Vyr_NativeObjectLua.h"
#include "Events/Vyr_ServiceEvent.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaReference.h"
#include "Platform/Vyr_MPlatform.h"
#include "linux/Native/Vyr_LinuxGeocoder.h"

#include "lauxlib.h"
#include "lua.h"

#include <cstring>

namespace Vyr
{

namespace
{

// Indexed by fMapType, so the order must match the numbers SetValueForKey stores: 0 standard, 1
// satellite, 2 hybrid.
const char* const kMapTypes[] = {"standard", "satellite", "hybrid"};

// Wraps the Lua value at index so that it can be called after the current Lua call has returned.
// The result is null when the state has no context, so whoever dispatches to it must test it
// first.
std::shared_ptr<LuaResource> ListenerAt(lua_State* L, const PlatformDisplayObject& object, int index)
{
	LuaContext* context = LuaContext::GetContext(L);
	return context ? std::make_shared<LuaResource>(context->GetWeakStateHandle(), index) : nullptr;
}

// Turns an empty field into null for the event. The pointer is borrowed from text, so it is good
// only while that string lives unchanged.
const char* OrNull(const std::string& text)
{
	return text.empty() ? nullptr : text.c_str();
}

} // namespace

LinuxMapViewObject::LinuxMapViewObject(Vyr_Allocator* allocator, LinuxNativeViews& views, MPlatform& platform,
	LinuxGeocoder& geocoder, const Rect& bounds) :
	LinuxDisplayObject(allocator, views, bounds),
	fPlatform(platform),
	fGeocoder(geocoder),
	fAlive(std::make_shared<bool>(true))
{
	SetClassName("MapView");
}

LinuxMapViewObject::~LinuxMapViewObject() = default;

const LuaProxyVTable& LinuxMapViewObject::GetProxyVTable() const
{
	return LuaNativeObjectProxyVTable::MapView();
}

bool LinuxMapViewObject::Initialize()
{
	fNextMarkerId = 1;
	return LinuxDisplayObject::Initialize();
}

void LinuxMapViewObject::GetRegion(double& latitude, double& longitude, double& latitudeSpan,
	double& longitudeSpan) const
{
	latitude = fLatitude;
	longitude = fLongitude;
	latitudeSpan = fLatitudeSpan;
	longitudeSpan = fLongitudeSpan;
}

int LinuxMapViewObject::ValueForKey(lua_State* L, const char* key) const
{
	static const struct
	{
		const char* name;
		lua_CFunction method;
	} kMethods[] = {{"getUserLocation", GetUserLocation}, {"setRegion", SetRegion}, {"setCenter", SetCenter},
		{"requestLocation", RequestLocation}, {"getAddressLocation", GetAddressLocation}, {"addMarker", AddMarker},
		{"removeMarker", RemoveMarker}, {"removeAllMarkers", RemoveAllMarkers}, {"nearestAddress", NearestAddress}};
	// Methods are matched before properties, and a key found in neither goes to the base class.
	// Each match leaves one value on the stack, hence the return of 1.
	for (const auto& method : kMethods)
	{
		if (std::strcmp(key, method.name) == 0)
		{
			Lua::PushCachedFunction(L, method.method);
			return 1;
		}
	}
	if (std::strcmp(key, "mapType") == 0)
	{
		lua_pushstring(L, kMapTypes[fMapType]);
	}
	else if (std::strcmp(key, "isZoomEnabled") == 0)
	{
		lua_pushboolean(L, fZoomEnabled);
	}
	else if (std::strcmp(key, "isScrollEnabled") == 0)
	{
		lua_pushboolean(L, fScrollEnabled);
	}
	else if (std::strcmp(key, "isLocationUpdating") == 0)
	{
		// This host has no location services, so the map never shows the user's location.
		lua_pushboolean(L, false);
	}
	else if (std::strcmp(key, "isLocationVisible") == 0)
	{
		lua_pushboolean(L, false);
	}
	else
	{
		return LinuxDisplayObject::ValueForKey(L, key);
	}
	return 1;
}

bool LinuxMapViewObject::SetValueForKey(lua_State* L, const char* key, int valueIndex)
{
	if (std::strcmp(key, "mapType") == 0)
	{
		// A value that is not a string leaves the type as it was, but the key still counts as
		// handled and does not reach the base.
		if (lua_type(L, valueIndex) == LUA_TSTRING)
		{
			const char* name = lua_tostring(L, valueIndex);
			// Any name other than "satellite" or "hybrid" selects standard, which keeps fMapType
			// within kMapTypes.
			fMapType = std::strcmp(name, "satellite") == 0 ? 1 : std::strcmp(name, "hybrid") == 0 ? 2
																								  : 0;
			Changed();
		}
	}
	else if (std::strcmp(key, "isZoomEnabled") == 0)
	{
		fZoomEnabled = lua_toboolean(L, valueIndex) != 0;
	}
	else if (std::strcmp(key, "isScrollEnabled") == 0)
	{
		fScrollEnabled = lua_toboolean(L, valueIndex) != 0;
	}
	else if (std::strcmp(key, "isLocationUpdating") == 0)
	{
		fTrackUserLocation = lua_toboolean(L, valueIndex) != 0;
	}
	else
	{
		return LinuxDisplayObject::SetValueForKey(L, key, valueIndex);
	}
	return true;
}

LinuxMapViewObject* LinuxMapViewObject::Receiver(lua_State* L)
{
	// The downcast rests on the vtable match: MapView's table is the one GetProxyVTable returns
	// for this class. Callers must test for null before using the map.
	return static_cast<LinuxMapViewObject*>(
		Lua::GetDisplayObjectWithVTable(L, 1, &LuaNativeObjectProxyVTable::MapView()));
}

int LinuxMapViewObject::GetUserLocation(lua_State* L)
{
	if (!Receiver(L))
	{
		return 0;
	}
	// The result is a table holding an error, not nil, so a script can read errorCode and
	// errorMessage without checking first.
	lua_createtable(L, 0, 2);
	lua_pushinteger(L, -1);
	lua_setfield(L, -2, "errorCode");
	lua_pushstring(L, "Location services are disabled.");
	lua_setfield(L, -2, "errorMessage");
	return 1;
}

int LinuxMapViewObject::SetRegion(lua_State* L)
{
	if (LinuxMapViewObject* map = Receiver(L))
	{
		// lua_tonumber gives 0 for a missing or non-numeric argument, so setRegion(10, 20) also
		// sets both spans to 0. Use setCenter to keep the spans.
		map->fLatitude = float(lua_tonumber(L, 2));
		map->fLongitude = float(lua_tonumber(L, 3));
		map->fLatitudeSpan = float(lua_tonumber(L, 4));
		map->fLongitudeSpan = float(lua_tonumber(L, 5));
		map->Changed();
	}
	return 0;
}

int LinuxMapViewObject::SetCenter(lua_State* L)
{
	if (LinuxMapViewObject* map = Receiver(L))
	{
		map->fLatitude = float(lua_tonumber(L, 2));
		map->fLongitude = float(lua_tonumber(L, 3));
		map->Changed();
	}
	return 0;
}

int LinuxMapViewObject::RequestLocation(lua_State* L)
{
	LinuxMapViewObject* map = Receiver(L);
	if (!map)
	{
		return 0;
	}
	// Checked before the string and shared pointers below exist, because luaL_argerror does not
	// return and a jump out of here could skip their destructors.
	if (!Lua::IsListener(L, 3, "mapLocation"))
	{
		return luaL_argerror(L, 3, "A function, or an object able to respond to mapLocation, is expected");
	}
	const std::string address = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
	std::shared_ptr<LuaResource> listener = ListenerAt(L, *map, 3);
	// The geocoder may hold the request longer than the map lives. The callback therefore captures
	// this weak pointer and not the map: it expires when the destructor releases fAlive.
	std::weak_ptr<bool> alive = map->fAlive;
	map->fGeocoder.Geocode(address,
		[listener, alive, address](const LinuxGeocoder::Answer& answer)
		{
			if (alive.expired() || !listener)
			{
				return;
			}
			if (answer.ok)
			{
				listener->DispatchEvent(
					MapLocationEvent(address.c_str(), answer.placemark.latitude, answer.placemark.longitude));
			}
			else
			{
				listener->DispatchEvent(MapLocationEvent(answer.errorMessage.c_str(), answer.errorCode,
					address.c_str(), MapLocationEvent::kRequestType));
			}
		});
	return 0;
}

// The old blocking form: it waits for the answer in steps of 0.1 seconds, at most the
// geocoder's time-out (the wait used to have no end when no answer came).
int LinuxMapViewObject::GetAddressLocation(lua_State* L)
{
	LinuxMapViewObject* map = Receiver(L);
	if (!map)
	{
		return 0;
	}
	Vyr_Log("WARNING: getAddressLocation is deprecated. Use requestLocation instead.\n");
	const std::string address = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
	// Shared rather than local, because the request can still be queued when the loop below gives
	// up, and its callback would then write to variables that are gone.
	auto result = std::make_shared<LinuxGeocoder::Answer>();
	auto answered = std::make_shared<bool>(false);
	map->fGeocoder.Geocode(address,
		[result, answered](const LinuxGeocoder::Answer& answer)
		{
			*result = answer;
			*answered = true;
		});
	const double step = 0.1;
	// The extra step lets the geocoder's own deadline pass first, so a stalled request ends with
	// its time-out answer. With the default 0.1 second delay one step is enough. Advance moves the
	// clock for all requests, so callbacks of other pending ones can also run inside this call.
	for (double waited = 0.0; !*answered && waited <= map->fGeocoder.GetTimeout() + step; waited += step)
	{
		map->fGeocoder.Advance(step);
	}
	// A failed lookup returns 0, 0 and no error message.
	lua_pushnumber(L, result->ok ? result->placemark.latitude : 0.0);
	lua_pushnumber(L, result->ok ? result->placemark.longitude : 0.0);
	return 2;
}

int LinuxMapViewObject::AddMarker(lua_State* L)
{
	LinuxMapViewObject* map = Receiver(L);
	if (!map)
	{
		return 0;
	}
	Marker marker;
	// The id is taken before the options are checked, so a call that fails on its image uses one
	// up: if it took 2, the next marker gets 3. Ids start at 1, which leaves 0 free to mean "none"
	// in fSelected.
	marker.id = map->fNextMarkerId++;
	marker.latitude = float(lua_tonumber(L, 2));
	marker.longitude = float(lua_tonumber(L, 3));
	if (lua_istable(L, 4))
	{
		lua_getfield(L, 4, "title");
		marker.title = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
		lua_getfield(L, 4, "subtitle");
		marker.subtitle = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
		// Both strings are popped only after being copied, as a pointer from lua_tostring is good
		// only while its value stays reachable, here on the stack.
		lua_pop(L, 2);
		lua_getfield(L, 4, "listener");
		if (Lua::IsListener(L, lua_gettop(L), "mapMarker"))
		{
			marker.listener = ListenerAt(L, *map, lua_gettop(L));
		}
		lua_pop(L, 1);
		lua_getfield(L, 4, "imageFile");
		// An absolute index, so it still names the image value after filename and baseDir are
		// pushed on top of it.
		const int image = lua_gettop(L);
		if (!lua_isnil(L, image))
		{
			String path(map->fPlatform.GetAllocator());
			if (lua_type(L, image) == LUA_TSTRING)
			{
				map->fPlatform.PathForFile(lua_tostring(L, image), MPlatform::kResourceDirectory,
					MPlatform::kTestFileExists, path);
			}
			else if (lua_istable(L, image))
			{
				lua_getfield(L, image, "filename");
				lua_getfield(L, image, "baseDir");
				// Here -2 is filename and -1 is baseDir. A baseDir that is not a light userdata
				// means the resource directory.
				if (lua_type(L, -2) == LUA_TSTRING)
				{
					const int kind = lua_islightuserdata(L, -1)
						? EnumForUserdata(Lua::DirectoryConstantsBase(), lua_touserdata(L, -1),
							  MPlatform::kDirectoryKindCount, MPlatform::kResourceDirectory)
						: MPlatform::kResourceDirectory;
					map->fPlatform.PathForFile(lua_tostring(L, -2), kind, MPlatform::kTestFileExists, path);
				}
				lua_pop(L, 2);
			}
			// Also reached when the image is neither a string nor a table, or its filename is not
			// a string. The script gets nil and a message, and since the marker has not been
			// stored yet, the map is unchanged.
			if (path.IsEmpty())
			{
				lua_pop(L, 1);
				Vyr_Log("The image file specified was not valid.\n");
				lua_pushnil(L);
				lua_pushstring(L, "The image file specified was not valid.");
				return 2;
			}
			marker.imagePath = path.GetString();
		}
		lua_pop(L, 1);
	}
	map->fMarkers.push_back(std::move(marker));
	map->Changed();
	lua_pushinteger(L, map->fMarkers.back().id);
	return 1;
}

int LinuxMapViewObject::RemoveMarker(lua_State* L)
{
	LinuxMapViewObject* map = Receiver(L);
	// The id is the last argument, whatever its position. With no argument the top of the stack is
	// the map itself, which is not a number, so nothing happens.
	if (map && lua_type(L, lua_gettop(L)) == LUA_TNUMBER)
	{
		const int id = ToClampedInt(L, lua_gettop(L));
		for (auto it = map->fMarkers.begin(); it != map->fMarkers.end(); ++it)
		{
			if (it->id == id)
			{
				// Removing the selected marker also clears the selection, so fSelected does not
				// name a marker that has gone.
				map->fSelected = map->fSelected == id ? 0 : map->fSelected;
				map->fMarkers.erase(it);
				map->Changed();
				// The erase has invalidated the iterator, so the loop must end here.
				break;
			}
		}
	}
	return 0;
}

int LinuxMapViewObject::RemoveAllMarkers(lua_State* L)
{
	if (LinuxMapViewObject* map = Receiver(L))
	{
		// fNextMarkerId is left alone, so an old id held by a script does not match a marker added
		// later.
		map->fMarkers.clear();
		map->fSelected = 0;
		map->Changed();
	}
	return 0;
}

int LinuxMapViewObject::NearestAddress(lua_State* L)
{
	LinuxMapViewObject* map = Receiver(L);
	// Unlike requestLocation, a bad listener here ends the call quietly without a Lua error.
	if (!map || !Lua::IsListener(L, 4, "mapAddress"))
	{
		return 0;
	}
	std::shared_ptr<LuaResource> listener = ListenerAt(L, *map, 4);
	std::weak_ptr<bool> alive = map->fAlive;
	map->fGeocoder.ReverseGeocode(lua_tonumber(L, 2), lua_tonumber(L, 3),
		[listener, alive](const LinuxGeocoder::Answer& answer)
		{
			if (alive.expired() || !listener)
			{
				return;
			}
			if (!answer.ok)
			{
				listener->DispatchEvent(MapAddressEvent(answer.errorMessage.c_str(), answer.errorCode));
				return;
			}
			const LinuxGeocoder::Placemark& p = answer.placemark;
			// The pointers reach into answer, which the geocoder keeps alive until this callback
			// returns.
			listener->DispatchEvent(MapAddressEvent(OrNull(p.street), OrNull(p.streetDetail), OrNull(p.city),
				OrNull(p.cityDetail), OrNull(p.region), OrNull(p.regionDetail), OrNull(p.postalCode),
				OrNull(p.country), OrNull(p.countryCode)));
		});
	return 0;
}

void LinuxMapViewObject::Tap(double latitude, double longitude)
{
	// The selection is cleared before the event goes out, so a listener already sees the map with
	// nothing selected.
	fSelected = 0;
	Changed();
	DispatchEvent(MapLocationEvent(latitude, longitude));
}

bool LinuxMapViewObject::TapMarker(int id)
{
	for (const Marker& marker : fMarkers)
	{
		if (marker.id == id)
		{
			// A marker without a listener is still selected and still counts as hit; false means
			// only that the id is unknown.
			fSelected = id;
			Changed();
			if (marker.listener)
			{
				// The listener may remove this marker while it runs, which would destroy marker
				// and its reference. The copy keeps the resource alive through the call, and the
				// return below avoids touching marker or the loop again.
				const std::shared_ptr<LuaResource> listener = marker.listener;
				listener->DispatchEvent(MapMarkerEvent(id, marker.latitude, marker.longitude));
			}
			return true;
		}
	}
	return false;
}

} // namespace Vyr
