/*
 * Keeps a set of observers per sensor key and tells the caller when a set stops or starts being
 * empty.
 */
#include "linux/Vyr_SensorObservers.h"

namespace Vyr
{

bool SensorObservers::IsValidKey(const std::string& key)
{
	for (const char* valid : {"Accelerometer", "Location", "Orientation", "Gyroscope", "Heading"})
	{
		if (key == valid)
		{
			return true;
		}
	}
	return false;
}

bool SensorObservers::Add(const std::string& key, const void* observer)
{
	if (!IsValidKey(key) || observer == nullptr)
	{
		return false;
	}
	std::set<const void*>& observers = fObservers[key];
	const bool wasEmpty = observers.empty();
	// A repeated observer or a second one gives false, as emptiness was read before the insert.
	return observers.insert(observer).second && wasEmpty;
}

bool SensorObservers::Remove(const std::string& key, const void* observer)
{
	auto found = fObservers.find(key);
	if (found == fObservers.end() || found->second.erase(observer) == 0)
	{
		return false;
	}
	// The emptied set stays in the map, and Add treats it as new.
	return found->second.empty();
}

int SensorObservers::GetCount(const std::string& key) const
{
	auto found = fObservers.find(key);
	return found != fObservers.end() ? int(found->second.size()) : 0;
}

} // namespace Vyr
