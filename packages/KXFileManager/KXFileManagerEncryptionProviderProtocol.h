// What a file store needs of an encryption provider that enciphers file contents.
#pragma once

#include <optional>
#include <utility>

#include "QDFoundation.h"

class KXFileManagerEncryptionProviderProtocol {
public:
    virtual ~KXFileManagerEncryptionProviderProtocol() = default;

    // Returns the key bytes to remember with the file, then the enciphered bytes. May throw.
    virtual std::pair<Data, Data> encrypt(const Data& data, const std::optional<Data>& key) = 0;
    // Deciphers bytes read from a file with the key remembered for it. May throw.
    virtual Data decrypt(const Data& data, const Data& key) = 0;
};
