/*
 * Looks up typed record fields, converts dates to and from Unix seconds, and deletes a temporary
 * file when its owner object is destroyed.
 */
#include "CloudRecord.h"

namespace Cloud {

TemporaryFile::~TemporaryFile()
{
    // Passing an error_code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

Date dateFromUnixSeconds(double seconds)
{
    return Date(std::chrono::duration<double>(seconds));
}

double unixSeconds(Date date)
{
    return date.time_since_epoch().count();
}

namespace {
template <class T>
const T* field(const std::map<std::string, FieldValue>& fields, const std::string& key)
{
    const auto found = fields.find(key);
    // Null covers both a missing key and a value of another type.
    return found == fields.end() ? nullptr : std::get_if<T>(&found->second);
}
} // namespace

const std::string* Record::string(const std::string& key) const
{
    return field<std::string>(fields, key);
}

const std::int64_t* Record::integer(const std::string& key) const
{
    return field<std::int64_t>(fields, key);
}

const AssetFile* Record::asset(const std::string& key) const
{
    return field<AssetFile>(fields, key);
}

} // namespace Cloud
