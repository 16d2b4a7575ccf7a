/*
 * Checks when a store enciphers, what it leaves on disk and how it reads it back. ShiftCipher
 * makes the bytes easy to predict: the store passes it the content and perhaps a key, keeps the
 * key it returns as an attribute of the file, and hands that key back to decrypt on reading. The
 * tests compare the raw bytes on disk with what the store returns.
 */
#include "StoreFixture.h"

namespace {

// Enciphers by adding the key's first byte to each byte; remembers "K" + that byte.
class ShiftCipher : public KXFileManagerEncryptionProviderProtocol {
public:
    std::pair<Data, Data> encrypt(const Data& data, const std::optional<Data>& key) override
    {
        // A missing or empty key means a shift of 1, so "abc" becomes "bcd".
        const std::uint8_t shift = key && !key->empty() ? (*key)[0] : 1;
        Data out = data;
        for (auto& byte : out)
            byte = static_cast<std::uint8_t>(byte + shift);
        // The key to remember comes first, the enciphered bytes second.
        return { Data { 'K', shift }, out };
    }
    Data decrypt(const Data& data, const Data& key) override
    {
        // Accepts only the two-byte form that encrypt returns, so the caller's original key would
        // be refused.
        if (key.size() != 2 || key[0] != 'K')
            throw std::runtime_error("not a key of this cipher");
        Data out = data;
        for (auto& byte : out)
            byte = static_cast<std::uint8_t>(byte - key[1]);
        return out;
    }
};

class EncryptionTests : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        requireUserAttributes();
    }
};

TEST_F(EncryptionTests, WithoutAProviderWritesArePlainOrRefused)
{
    store->write("plain", bytes("abc"));
    EXPECT_EQ(onDisk("plain"), "abc");
    EXPECT_FALSE(store->isEncrypted("plain"));

    EXPECT_KX_ERROR(store->write("sub/secret", bytes("abc"), true), encryptionProviderNotSet);
    // The folder is made before the missing provider is noticed, so it stays behind although no
    // file is written.
    EXPECT_TRUE(store->isDirectory("sub", ""));
    EXPECT_FALSE(store->fileExists("sub/secret"));
}

TEST_F(EncryptionTests, EncipheredFilesRememberTheKeyAndReadBackPlain)
{
    store->setEncryptionProvider(std::make_shared<ShiftCipher>());
    // With no choice given, a set provider means the file is enciphered; the key 2 turns "abc"
    // into "cde".
    store->write("secret", bytes("abc"), std::nullopt, Data { 2 });
    EXPECT_EQ(onDisk("secret"), "cde");
    EXPECT_EQ(store->encryptionKey("secret"), (Data { 'K', 2 }));
    EXPECT_EQ(store->read("secret"), bytes("abc"));
    // readString returns the stored text without deciphering it, unlike read.
    EXPECT_EQ(store->readString("secret"), "cde");

    store->write("plain", bytes("abc"), false);
    EXPECT_EQ(onDisk("plain"), "abc");
    EXPECT_FALSE(store->isEncrypted("plain"));

    store->setEncryptionProvider(nullptr);
    // The remembered key alone makes read require a provider; the plain file has none and still
    // reads.
    EXPECT_KX_ERROR(store->read("secret"), encryptionProviderNotSet);
    EXPECT_EQ(store->read("plain"), bytes("abc"));
}

TEST_F(EncryptionTests, RewritingPlainKeepsTheKeySoReadsDecipher)
{
    store->setEncryptionProvider(std::make_shared<ShiftCipher>());
    store->write("secret", bytes("abc"), true, Data { 1 });
    store->write("secret", bytes("bcd"), false);
    EXPECT_EQ(onDisk("secret"), "bcd");
    // The second write stores "bcd" as it is but leaves the old key in place, so read still takes
    // 1 off each byte.
    EXPECT_EQ(store->read("secret"), bytes("abc"));
}

TEST_F(EncryptionTests, EncipheredFilesCannotBeAppendedTo)
{
    store->setEncryptionProvider(std::make_shared<ShiftCipher>());
    store->write("secret", bytes("abc"), true);
    EXPECT_KX_ERROR(store->append("secret", bytes("more")), cannotAppendToEncryptedFile);
    EXPECT_EQ(onDisk("secret"), "bcd");

    // A missing file is written as new, enciphered because a provider is set.
    store->append("fresh", bytes("abc"));
    EXPECT_EQ(onDisk("fresh"), "bcd");
    EXPECT_TRUE(store->isEncrypted("fresh"));
}

TEST_F(EncryptionTests, ReadStringOfEncipheredBytesThatAreNoText)
{
    store->setEncryptionProvider(std::make_shared<ShiftCipher>());
    // 0x7F plus 0x80 is 0xFF, a byte that never occurs in UTF-8. The plain byte would have been
    // valid text, so the error shows that nothing was deciphered.
    store->write("secret", Data { 0x7F }, true, Data { 0x80 });
    EXPECT_KX_ERROR(store->readString("secret"), stringEncodingError);
}

} // namespace
