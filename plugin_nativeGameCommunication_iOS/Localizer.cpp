/*
 * Looks texts up in one shared map that starts empty, so until setDictionary or merge fills it,
 * localize returns each key unchanged.
 */
#include "Localizer.h"

Localizer& Localizer::shared()
{
    static Localizer instance;
    return instance;
}

void Localizer::merge(const std::map<std::string, std::string>& entries)
{
    for (const auto& [key, translation] : entries)
        dictionary_.insert_or_assign(key, translation);
}

std::string Localizer::localize(const std::string& key) const
{
    const auto found = dictionary_.find(key);
    return found == dictionary_.end() ? key : found->second;
}
