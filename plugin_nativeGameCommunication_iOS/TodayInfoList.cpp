/*
 * Moves the list block between JSON and its struct whole, refusing null, arrays and other
 * non-objects when reading.
 */
#include "TodayInfoList.h"

#include "QDJSONCoding.h"

void from_json(const nlohmann::json& json, TodayInfo::List& list)
{
    if (!json.is_object())
        throw JSONDecodingError(std::string("Expected a Today list object but found ") + json.type_name());
    list.object = json;
}

void to_json(nlohmann::json& json, const TodayInfo::List& list)
{
    json = list.object;
}
