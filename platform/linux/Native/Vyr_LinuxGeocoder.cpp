/*
 * Answers address and coordinate lookups from an in-memory table. Geocode and ReverseGeocode
 * settle the answer at once, and Queue stores it with a due time and a deadline on the same clock.
 * Advance moves that clock and runs the callbacks, so nothing is delivered until it is called.
 */
#include "linux/Native/Vyr_LinuxGeocoder.h"

#include <cmath>

namespace Vyr
{

void LinuxGeocoder::Queue(Answer answer, Callback callback)
{
	fPending.push_back(Request{fNow + fDelay, fNow + fTimeout, std::move(answer), std::move(callback)});
}

void LinuxGeocoder::Geocode(const std::string& address, Callback callback)
{
	Answer answer;
	auto found = fPlaces.find(address);
	if (found != fPlaces.end())
	{
		answer.ok = true;
		answer.placemark = found->second;
	}
	else
	{
		answer.errorMessage = "No location was found for the address \"" + address + "\".";
		answer.errorCode = kNotFoundCode;
	}
	Queue(std::move(answer), std::move(callback));
}

void LinuxGeocoder::ReverseGeocode(double latitude, double longitude, Callback callback)
{
	Answer answer;
	double best = 0.01;
	for (const auto& [address, place] : fPlaces)
	{
		const double distance = std::hypot(place.latitude - latitude, place.longitude - longitude);
		// best starts as the search limit and shrinks with each match: places 0.004 and then 0.007
		// away leave the first. On a tie the later one in map order wins.
		if (distance <= best)
		{
			best = distance;
			answer.ok = true;
			answer.placemark = place;
		}
	}
	if (!answer.ok)
	{
		answer.errorMessage = "No address was found near the coordinate.";
		answer.errorCode = kNotFoundCode;
	}
	Queue(std::move(answer), std::move(callback));
}

void LinuxGeocoder::Advance(double seconds)
{
	fNow += seconds;
	// Requests leave fPending before a callback runs, since a callback may queue or cancel
	// requests and so invalidate the iterator.
	std::vector<Request> due;
	for (auto it = fPending.begin(); it != fPending.end();)
	{
		if (!fStalled && it->due <= fNow + 1e-9)
		{
			due.push_back(std::move(*it));
			it = fPending.erase(it);
		}
		else if (it->deadline <= fNow + 1e-9)
		{
			Request late = std::move(*it);
			late.answer = Answer();
			late.answer.errorMessage = "The geocoder did not answer in time.";
			late.answer.errorCode = kTimedOutCode;
			due.push_back(std::move(late));
			it = fPending.erase(it);
		}
		else
		{
			++it;
		}
	}
	for (Request& request : due)
	{
		request.callback(request.answer);
	}
}

} // namespace Vyr
