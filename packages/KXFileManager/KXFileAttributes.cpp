/*
 * Translates between a file's status, a dictionary of attributes and a typed structure. The
 * dictionary method fills the keys from one statx call plus user and group lookups, leaving out
 * what the system does not supply. The constructor reads such a dictionary through lookups that
 * test the stored type and fall back to a default instead of failing. A default in the structure
 * can therefore mean that the key was missing, held another type or held that very value.
 */
#include "KXFileAttributes.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

namespace {

// Accepts either integer type if the value fits the field, and gives 0 for anything else. For a
// 32-bit field 4294967295 is kept, while 4294967296 becomes 0 rather than being cut to its low
// bits.
template <class Field>
Field number(const KXFileAttributeDictionary& dictionary, const char* key)
{
    const auto found = dictionary.find(key);
    if (found == dictionary.end())
        return 0;
    if (const auto* value = std::get_if<std::uint64_t>(&found->second)) {
        return *value <= std::numeric_limits<Field>::max() ? static_cast<Field>(*value) : 0;
    }
    if (const auto* value = std::get_if<std::int64_t>(&found->second)) {
        // The sign is tested before the cast, since -1 would turn into the largest 64-bit value
        // and pass the range test of a 64-bit field.
        return *value >= 0 && static_cast<std::uint64_t>(*value) <= std::numeric_limits<Field>::max() ? static_cast<Field>(*value) : 0;
    }
    return 0;
}

// A missing key and a value that is not a string both give the empty string.
std::string text(const KXFileAttributeDictionary& dictionary, const char* key)
{
    const auto found = dictionary.find(key);
    const auto* value = found == dictionary.end() ? nullptr : std::get_if<std::string>(&found->second);
    return value ? *value : std::string();
}

// A missing key or another type gives a value-initialised Date, which callers cannot tell from a
// stored date of that value.
Date date(const KXFileAttributeDictionary& dictionary, const char* key)
{
    const auto found = dictionary.find(key);
    const auto* value = found == dictionary.end() ? nullptr : std::get_if<Date>(&found->second);
    return value ? *value : Date {};
}

bool flag(const KXFileAttributeDictionary& dictionary, const char* key)
{
    const auto found = dictionary.find(key);
    const auto* value = found == dictionary.end() ? nullptr : std::get_if<bool>(&found->second);
    // A stored false and a missing flag give the same result.
    return value && *value;
}

Date timestamp(const struct statx_timestamp& time)
{
    // The nanoseconds count forward from the seconds even before 1970: -1 seconds and 500000000
    // nanoseconds mean half a second before the epoch.
    return Date(std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec));
}

// The tests compare the file type bits of the mode, so the full mode must be passed, not just the
// permissions. A type without a test here, such as a FIFO, gives unknown.
const char* typeName(mode_t mode)
{
    if (S_ISREG(mode))
        return KXFileType::regular;
    if (S_ISDIR(mode))
        return KXFileType::directory;
    if (S_ISLNK(mode))
        return KXFileType::symbolicLink;
    if (S_ISCHR(mode))
        return KXFileType::characterSpecial;
    if (S_ISBLK(mode))
        return KXFileType::blockSpecial;
    if (S_ISSOCK(mode))
        return KXFileType::socket;
    return KXFileType::unknown;
}

// Gives no value both when the lookup fails and when the id has no account; an entry that needs
// more than the 4096 bytes counts as a failed lookup.
std::optional<std::string> userName(uid_t uid)
{
    std::vector<char> buffer(4096);
    struct passwd entry { };
    struct passwd* result = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result) != 0 || !result)
        return std::nullopt;
    // The name lies in the local buffer, so it is copied into a string before the buffer goes
    // away.
    return std::string(result->pw_name);
}

// Works as userName does, but the buffer must also hold the names of the group's members.
std::optional<std::string> groupName(gid_t gid)
{
    std::vector<char> buffer(4096);
    struct group entry { };
    struct group* result = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &result) != 0 || !result)
        return std::nullopt;
    return std::string(result->gr_name);
}

} // namespace

// Fields are narrowed to their own width here: a file number above 4294967295 is whole in the
// dictionary but becomes 0 in the structure. The HFS codes, the protection key and the hidden
// extension flag are not set by the dictionary method, so its result gives their defaults.
KXFileAttributes::KXFileAttributes(const KXFileAttributeDictionary& d)
    : hfsTypeCode(number<std::uint32_t>(d, KXFileAttributeKey::hfsTypeCode))
    , ownerAccountID(number<std::uint32_t>(d, KXFileAttributeKey::ownerAccountID))
    , size(number<std::uint64_t>(d, KXFileAttributeKey::size))
    , systemFileNumber(number<std::uint32_t>(d, KXFileAttributeKey::systemFileNumber))
    , posixPermissions(number<std::uint32_t>(d, KXFileAttributeKey::posixPermissions))
    , groupOwnerAccountName(text(d, KXFileAttributeKey::groupOwnerAccountName))
    , groupOwnerAccountID(number<std::uint32_t>(d, KXFileAttributeKey::groupOwnerAccountID))
    , protectionKey(text(d, KXFileAttributeKey::protectionKey))
    , modificationDate(date(d, KXFileAttributeKey::modificationDate))
    , systemNumber(number<std::uint32_t>(d, KXFileAttributeKey::systemNumber))
    , type(text(d, KXFileAttributeKey::type))
    , ownerAccountName(text(d, KXFileAttributeKey::ownerAccountName))
    , hfsCreatorCode(number<std::uint32_t>(d, KXFileAttributeKey::hfsCreatorCode))
    , referenceCount(number<std::uint32_t>(d, KXFileAttributeKey::referenceCount))
    , extensionHidden(flag(d, KXFileAttributeKey::extensionHidden))
    , creationDate(date(d, KXFileAttributeKey::creationDate))
{
}

KXFileAttributeDictionary KXFileAttributes::dictionary(const std::string& path)
{
    struct statx info { };
    // A link is described itself, not its target, and a relative path starts from the current
    // directory.
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        throw std::filesystem::filesystem_error("cannot read the attributes", path, std::error_code(errno, std::generic_category()));
    }
    KXFileAttributeDictionary result;
    // The casts select the unsigned 64-bit alternative of the value type, the one that number
    // tests first.
    result[KXFileAttributeKey::size] = std::uint64_t(info.stx_size);
    result[KXFileAttributeKey::ownerAccountID] = std::uint64_t(info.stx_uid);
    result[KXFileAttributeKey::groupOwnerAccountID] = std::uint64_t(info.stx_gid);
    // Keeps the permission, set-id and sticky bits and drops the file type: octal 100644 becomes
    // octal 644, which is 420.
    result[KXFileAttributeKey::posixPermissions] = std::uint64_t(info.stx_mode & 07777);
    result[KXFileAttributeKey::systemFileNumber] = std::uint64_t(info.stx_ino);
    // Joins the major and minor numbers into one device number.
    result[KXFileAttributeKey::systemNumber] = std::uint64_t(makedev(info.stx_dev_major, info.stx_dev_minor));
    result[KXFileAttributeKey::referenceCount] = std::uint64_t(info.stx_nlink);
    result[KXFileAttributeKey::type] = std::string(typeName(info.stx_mode));
    result[KXFileAttributeKey::modificationDate] = timestamp(info.stx_mtime);
    // The returned mask tells whether the file system supplied a creation time; without it the key
    // stays absent rather than holding a zero date.
    if (info.stx_mask & STATX_BTIME)
        result[KXFileAttributeKey::creationDate] = timestamp(info.stx_btime);
    // An id without a known name leaves out only the name, as the numeric id is stored above.
    if (const auto name = userName(info.stx_uid))
        result[KXFileAttributeKey::ownerAccountName] = *name;
    if (const auto name = groupName(info.stx_gid))
        result[KXFileAttributeKey::groupOwnerAccountName] = *name;
    return result;
}
