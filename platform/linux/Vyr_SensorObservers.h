// Vyr::SensorObservers: who listens to each sensor of the process, by the sensor's key
// ("Accelerometer", "Location", "Orientation", "Gyroscope", "Heading"); a sensor runs while
// its set is not empty.
#pragma once

#include <map>
#include <set>
#include <string>

namespace Vyr
{

class SensorObservers
{
public:
	static bool IsValidKey(const std::string& key);

	// True when the observer is the key's first: the sensor is to be started.
	bool Add(const std::string& key, const void* observer);
	// True when the set of the key became empty: the sensor is to be stopped.
	bool Remove(const std::string& key, const void* observer);
	int GetCount(const std::string& key) const;

private:
	std::map<std::string, std::set<const void*>> fObservers;
};

} // namespace Vyr
