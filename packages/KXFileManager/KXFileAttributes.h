// The file-system attributes of one stored item, read from the platform's attribute dictionary.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "QDFoundation.h"

using KXFileAttributeValue = std::variant<bool, std::int64_t, std::uint64_t, std::string, Date>;
// Keys are the names in KXFileAttributeKey.
using KXFileAttributeDictionary = std::map<std::string, KXFileAttributeValue>;

namespace KXFileAttributeKey {
inline constexpr const char* hfsTypeCode = "NSFileHFSTypeCode";
inline constexpr const char* ownerAccountID = "NSFileOwnerAccountID";
inline constexpr const char* size = "NSFileSize";
inline constexpr const char* systemFileNumber = "NSFileSystemFileNumber";
inline constexpr const char* posixPermissions = "NSFilePosixPermissions";
inline constexpr const char* groupOwnerAccountName = "NSFileGroupOwnerAccountName";
inline constexpr const char* groupOwnerAccountID = "NSFileGroupOwnerAccountID";
inline constexpr const char* protectionKey = "NSFileProtectionKey";
inline constexpr const char* modificationDate = "NSFileModificationDate";
inline constexpr const char* systemNumber = "NSFileSystemNumber";
inline constexpr const char* type = "NSFileType";
inline constexpr const char* ownerAccountName = "NSFileOwnerAccountName";
inline constexpr const char* hfsCreatorCode = "NSFileHFSCreatorCode";
inline constexpr const char* referenceCount = "NSFileReferenceCount";
inline constexpr const char* extensionHidden = "NSFileExtensionHidden";
inline constexpr const char* creationDate = "NSFileCreationDate";
} // namespace KXFileAttributeKey

// Values of the "NSFileType" entry.
namespace KXFileType {
inline constexpr const char* regular = "NSFileTypeRegular";
inline constexpr const char* directory = "NSFileTypeDirectory";
inline constexpr const char* symbolicLink = "NSFileTypeSymbolicLink";
inline constexpr const char* characterSpecial = "NSFileTypeCharacterSpecial";
inline constexpr const char* blockSpecial = "NSFileTypeBlockSpecial";
inline constexpr const char* socket = "NSFileTypeSocket";
inline constexpr const char* unknown = "NSFileTypeUnknown";
} // namespace KXFileType

struct KXFileAttributes {
    // Missing entries, and numbers that do not fit a field exactly, give 0, "", false or 1970.
    explicit KXFileAttributes(const KXFileAttributeDictionary& dictionary);

    // The attribute dictionary of the item at an absolute path (a symbolic link describes itself); throws
    // std::filesystem::filesystem_error when it cannot be examined.
    static KXFileAttributeDictionary dictionary(const std::string& path);

    std::uint32_t hfsTypeCode;
    std::uint32_t ownerAccountID;
    std::uint64_t size;
    std::uint32_t systemFileNumber;
    std::uint32_t posixPermissions;
    std::string groupOwnerAccountName;
    std::uint32_t groupOwnerAccountID;
    std::string protectionKey;
    Date modificationDate;
    std::uint32_t systemNumber;
    std::string type;
    std::string ownerAccountName;
    std::uint32_t hfsCreatorCode;
    std::uint32_t referenceCount;
    bool extensionHidden;
    Date creationDate;
};
