/*
 * Builds the text of the store's errors from the name of their kind and an optional detail.
 */
#include "KXFileManagerError.h"

namespace {

// Without a detail the result is "KXFileManagerError.writeNotEnabled", for example; a detail
// follows after ": ".
std::string message(KXFileManagerError::Kind kind, const std::string& detail)
{
    std::string text = std::string("KXFileManagerError.") + KXFileManagerError::name(kind);
    return detail.empty() ? text : text + ": " + detail;
}

} // namespace

KXFileManagerError::KXFileManagerError(Kind kind, const std::string& detail)
    : std::runtime_error(message(kind, detail))
    , kind_(kind)
{
}

const char* KXFileManagerError::name(Kind kind)
{
    // With no default label, compilers can warn about an enumerator lacking a case; "unknown" is
    // left for values outside the enumeration.
    switch (kind) {
    case invalidURL:
        return "invalidURL";
    case stringEncodingError:
        return "stringEncodingError";
    case invalidExtendedAttribute:
        return "invalidExtendedAttribute";
    case encryptionProviderNotSet:
        return "encryptionProviderNotSet";
    case writeNotEnabled:
        return "writeNotEnabled";
    case writeExtendedAttributeError:
        return "writeExtendedAttributeError";
    case cannotAppendToEncryptedFile:
        return "cannotAppendToEncryptedFile";
    case utf8EncodingError:
        return "utf8EncodingError";
    }
    return "unknown";
}
