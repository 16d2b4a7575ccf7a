// Vyr::LinuxMapViewObject: the map view of the Linux host: a model without tiles that keeps
// the region, the markers and the settings, geocodes through the host's table-driven
// geocoder and sends "mapLocation", "mapMarker" and "mapAddress" events. Taps come from the
// host (or a test).
#pragma once

#include "linux/Native/Vyr_LinuxDisplayObject.h"

#include <memory>
#include <string>
#include <vector>

namespace Vyr
{

class LinuxGeocoder;
class LuaResource;
class MPlatform;

class LinuxMapViewObject : public LinuxDisplayObject
{
public:
	struct Marker
	{
		int id = 0;
		double latitude = 0.0;
		double longitude = 0.0;
		std::string title;
		std::string subtitle;
		std::string imagePath;
		std::shared_ptr<LuaResource> listener;
	};

	LinuxMapViewObject(Vyr_Allocator* allocator, LinuxNativeViews& views, MPlatform& platform, LinuxGeocoder& geocoder,
		const Rect& bounds);
	~LinuxMapViewObject() override;

	const LuaProxyVTable& GetProxyVTable() const override;
	bool Initialize() override;
	int ValueForKey(lua_State* L, const char* key) const override;
	bool SetValueForKey(lua_State* L, const char* key, int valueIndex) override;

	const std::vector<Marker>& GetMarkers() const { return fMarkers; }
	int GetSelectedMarker() const { return fSelected; }
	void GetRegion(double& latitude, double& longitude, double& latitudeSpan, double& longitudeSpan) const;

	// A tap on the map at the coordinate: the open callout closes, then "mapLocation".
	void Tap(double latitude, double longitude);
	// A tap on a marker: it is selected and its listener hears "mapMarker".
	bool TapMarker(int id);

private:
	static LinuxMapViewObject* Receiver(lua_State* L);
	static int GetUserLocation(lua_State* L);
	static int SetRegion(lua_State* L);
	static int SetCenter(lua_State* L);
	static int RequestLocation(lua_State* L);
	static int GetAddressLocation(lua_State* L);
	static int AddMarker(lua_State* L);
	static int RemoveMarker(lua_State* L);
	static int RemoveAllMarkers(lua_State* L);
	static int NearestAddress(lua_State* L);

	MPlatform& fPlatform;
	LinuxGeocoder& fGeocoder;
	// Answers for a map that has gone are dropped.
	std::shared_ptr<bool> fAlive;
	std::vector<Marker> fMarkers;
	int fNextMarkerId = 1;
	int fSelected = 0;
	int fMapType = 0;
	bool fZoomEnabled = true;
	bool fScrollEnabled = true;
	bool fTrackUserLocation = false;
	float fLatitude = 37.47f;
	float fLongitude = 122.12f;
	float fLatitudeSpan = 0.01f;
	float fLongitudeSpan = 0.01f;
};

} // namespace Vyr
