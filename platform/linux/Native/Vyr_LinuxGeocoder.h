// Vyr::LinuxGeocoder: the map's geocoder on the Linux host, answered from tables the host
// (or a test) fills: addresses to coordinates and coordinates to placemarks. Answers come
// later, on the main thread, as the host's clock moves on; a request that gets no answer
// within the time-out fails instead of waiting for ever.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Vyr
{

class LinuxGeocoder
{
public:
	struct Placemark
	{
		double latitude = 0.0;
		double longitude = 0.0;
		std::string street, streetDetail, city, cityDetail, region, regionDetail, postalCode, country, countryCode;
	};
	struct Answer
	{
		bool ok = false;
		Placemark placemark;
		std::string errorMessage;
		int errorCode = 0;
	};
	using Callback = std::function<void(const Answer&)>;

	static constexpr int kNotFoundCode = 8;
	static constexpr int kTimedOutCode = -1001;

	void AddPlace(const std::string& address, const Placemark& placemark) { fPlaces[address] = placemark; }
	// Reverse lookups match the nearest place within a hundredth of a degree.
	void Clear() { fPlaces.clear(); }

	// How long answers take, and how long a request waits for one at most (seconds).
	void SetDelay(double seconds) { fDelay = seconds; }
	void SetTimeout(double seconds) { fTimeout = seconds; }
	// A stalled geocoder answers nothing, so requests run into their time-out.
	void SetStalled(bool stalled) { fStalled = stalled; }
	double GetTimeout() const { return fTimeout; }

	void Geocode(const std::string& address, Callback callback);
	void ReverseGeocode(double latitude, double longitude, Callback callback);
	// Moves the clock on and delivers what is due; callbacks may make new requests.
	void Advance(double seconds);
	bool HasPending() const { return !fPending.empty(); }
	// Drops every pending request without calling it (the map that asked has gone).
	void CancelAll() { fPending.clear(); }

private:
	struct Request
	{
		double due;
		double deadline;
		Answer answer;
		Callback callback;
	};
	void Queue(Answer answer, Callback callback);

	std::map<std::string, Placemark> fPlaces;
	std::vector<Request> fPending;
	double fNow = 0.0;
	double fDelay = 0.1;
	double fTimeout = 10.0;
	bool fStalled = false;
};

} // namespace Vyr
