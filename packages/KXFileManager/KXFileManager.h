// A file store bound to one base folder: bytes, texts and JSON objects under relative paths,
// with their file attributes and extended attributes.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KXFileAttributes.h"
#include "KXFileManagerEncryptionProviderProtocol.h"
#include "KXFileManagerError.h"
#include "KXSearchPathDirectory.h"
#include "QDFoundation.h"
#include "QDJSONCoding.h"

// Platform failures (a missing file, a refused open) reach callers as std::system_error
// (std::filesystem::filesystem_error where a path is involved); JSON failures as
// JSONEncodingError and JSONDecodingError.
class KXFileManager {
public:
    using URL = std::filesystem::path;
    using FileAttributes = KXFileAttributes;

    // The store's own extended attribute names.
    struct ExtendedAttribute {
        enum Case { encryptionKey,
            lastAccessDate };
        Case value;

        // Only "EncryptionKey" and "LastAccessDate", exactly.
        static std::optional<ExtendedAttribute> fromRawValue(std::string_view rawValue);
        std::string rawValue() const;
        bool operator==(const ExtendedAttribute&) const = default;
    };

    // Text encodings that readString understands; the result is always UTF-8 text.
    enum class StringEncoding { utf8,
        ascii,
        isoLatin1 };

    KXFileManager(std::optional<URL> baseURL, bool doNotBackUp);
    KXFileManager(const std::string& appGroup, const std::string& directory, bool doNotBackUp);
    KXFileManager(KXSearchPathDirectory kind, const std::string& directory, bool doNotBackUp);
    virtual ~KXFileManager() = default;

    const std::optional<URL>& baseURL() const { return baseURL_; }

    virtual bool doNotBackUp() const { return doNotBackUp_; }
    virtual void setDoNotBackUp(bool value) { doNotBackUp_ = value; }
    // Whether each write reaches the disk before it returns (the default). A store of caches that
    // can be fetched again may leave that to the system and flush in batches itself.
    virtual bool flushesWrites() const { return flushesWrites_; }
    virtual void setFlushesWrites(bool value) { flushesWrites_ = value; }
    virtual bool writeEnabled() const { return writeEnabled_; }
    virtual void setWriteEnabled(bool value) { writeEnabled_ = value; }
    virtual std::shared_ptr<KXFileManagerEncryptionProviderProtocol> encryptionProvider() const { return encryptionProvider_; }
    virtual void setEncryptionProvider(std::shared_ptr<KXFileManagerEncryptionProviderProtocol> provider) { encryptionProvider_ = std::move(provider); }

    // Paths and folders. A file or directory is a path relative to the base; "" is the base
    // itself. Absolute paths, NUL bytes, ".." and symbolic links leading out are invalidURL.
    virtual URL fullUrl(const std::string& file, const std::optional<std::string>& directory = std::nullopt) const;
    virtual void create(const std::string& directory);
    virtual void createParentDirectory(const std::string& file);
    virtual std::vector<std::string> contents(const std::string& directory) const;
    virtual std::vector<std::string> enumerate(const std::string& directory) const;
    virtual bool isDirectory(const std::string& file, const std::string& directory) const;
    virtual std::vector<std::string> subdirectories(const std::string& directory) const;

    // Writing. A rewrite replaces the file through a temporary file, keeping its user attributes.
    virtual void write(const std::string& file, const Data& data, std::optional<bool> encrypt = std::nullopt, const std::optional<Data>& key = std::nullopt);
    virtual void write(const std::string& file, const std::string& string, bool encrypt, const std::optional<Data>& key = std::nullopt);
    template <class T>
    void writeObject(const std::string& file, const T& object, bool encrypt, const std::optional<Data>& key = std::nullopt);
    virtual void excludeFromBackup(const std::string& file);
    virtual void append(const std::string& file, const Data& data);
    virtual void append(const std::string& file, const std::string& string);

    // Reading.
    virtual Data read(const std::string& file);
    virtual Data readData(const std::string& file);
    virtual std::string read(const std::string& file, StringEncoding encoding);
    virtual std::string readString(const std::string& file, StringEncoding encoding = StringEncoding::utf8);
    template <class T>
    T read(const std::string& file);
    template <class T>
    T readObject(const std::string& file);

    // Others.
    virtual bool fileExists(const std::string& file) const;
    virtual void deleteFile(const std::string& file);
    virtual std::vector<std::string> tags(const std::string& file, const std::optional<std::string>& directory = std::nullopt) const;

    static std::vector<std::string> enumerateURL(const URL& url);
    static bool isDirectoryURL(const URL& url);
    // Hidden means the name begins with ".".
    static bool isHidden(const URL& url);

    // File attributes.
    virtual KXFileAttributeDictionary attributesDictionary(const std::string& file) const;
    virtual FileAttributes attributes(const std::string& file) const;
    // Of an absolute path; needs no store.
    static FileAttributes attributesAtPath(const std::string& path);

    // Extended attributes, in the "user." namespace of the file system; names are given and
    // listed without the prefix. An empty value reads as missing.
    virtual std::vector<std::string> extendedAttributeList(const std::string& file) const;
    virtual std::map<std::string, Data> extendedAttributes(const std::string& file) const;
    virtual Data extendedAttribute(ExtendedAttribute name, const std::string& file) const;
    virtual Data extendedAttribute(const std::string& name, const std::string& file) const;
    virtual std::string extendedAttributeString(const std::string& name, const std::string& file) const;
    template <class T>
    T extendedAttributeObject(const std::string& name, const std::string& file) const;
    virtual void setExtendedAttribute(ExtendedAttribute name, const Data& value, const std::string& file);
    virtual void setExtendedAttribute(const std::string& name, const Data& value, const std::string& file);
    virtual void setExtendedAttribute(const std::string& name, const std::string& string, const std::string& file);
    template <class T>
    void setExtendedAttributeObject(const std::string& name, const T& object, const std::string& file);
    virtual void removeExtendedAttribute(ExtendedAttribute name, const std::string& file);
    virtual void removeExtendedAttribute(const std::string& name, const std::string& file);
    // Stored as UTC text to the second, e.g. 2024-03-05T14:07:09Z; no date means now.
    virtual void setLastAccessDate(std::optional<Date> date, const std::string& file);
    virtual std::optional<Date> lastAccessDate(const std::string& file) const;
    virtual void setEncryptionKey(const Data& key, const std::string& file);
    virtual std::optional<Data> encryptionKey(const std::string& file) const;
    virtual bool isEncrypted(const std::string& file) const;

private:
    // The checked location of a (file, directory) pair; throws invalidURL.
    URL target(const std::string& file, const std::optional<std::string>& directory = std::nullopt) const;
    void requireWriteEnabled() const;
    void stamp(const std::string& file);

    std::optional<URL> baseURL_;
    bool doNotBackUp_;
    bool flushesWrites_ = true;
    bool writeEnabled_ = true;
    std::shared_ptr<KXFileManagerEncryptionProviderProtocol> encryptionProvider_;
};

template <class T>
void KXFileManager::writeObject(const std::string& file, const T& object, bool encrypt, const std::optional<Data>& key)
{
    requireWriteEnabled();
    write(file, QDJSON::encodeObject(object), std::optional<bool>(encrypt), key);
}

template <class T>
T KXFileManager::read(const std::string& file)
{
    T object = QDJSON::decodeObject<T>(read(file));
    stamp(file);
    return object;
}

template <class T>
T KXFileManager::readObject(const std::string& file)
{
    return read<T>(file);
}

template <class T>
T KXFileManager::extendedAttributeObject(const std::string& name, const std::string& file) const
{
    return QDJSON::decodeObject<T>(extendedAttribute(name, file));
}

template <class T>
void KXFileManager::setExtendedAttributeObject(const std::string& name, const T& object, const std::string& file)
{
    setExtendedAttribute(name, QDJSON::encodeObject(object), file);
}
