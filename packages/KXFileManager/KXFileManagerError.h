// The file store's errors: a kind without payload, plus a detail text for people reading logs.
#pragma once

#include <stdexcept>
#include <string>

class KXFileManagerError : public std::runtime_error {
public:
    enum Kind {
        invalidURL,
        stringEncodingError,
        invalidExtendedAttribute,
        encryptionProviderNotSet,
        writeNotEnabled,
        writeExtendedAttributeError,
        cannotAppendToEncryptedFile,
        utf8EncodingError,
    };

    explicit KXFileManagerError(Kind kind, const std::string& detail = {});

    Kind kind() const { return kind_; }
    // Equal when the kinds are equal; the detail is not compared.
    bool operator==(const KXFileManagerError& other) const { return kind_ == other.kind_; }

    static const char* name(Kind kind);

private:
    Kind kind_;
};
