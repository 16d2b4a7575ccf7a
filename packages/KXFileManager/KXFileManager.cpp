/*
 * Stores and fetches file contents under one base folder. Paths given relative to that base pass
 * through KXTargetPath before the file system is touched, while the static helpers take a path as
 * it stands. Writes and appends first require the write switch to be on. A write then picks plain
 * or enciphered content, and read() deciphers when the file's extended attributes hold a key.
 * Successful content reads and writes end with an access stamp, whose own failure is ignored.
 */
#include "KXFileManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "KXDirectoryListing.h"
#include "KXReplaceFile.h"
#include "KXTargetPath.h"
#include "QDUTF8.h"

namespace fs = std::filesystem;

namespace {

// Takes the error number as an argument because errno can change with the next library call;
// callers with cleanup to do must save it first. The generic category lets callers compare the
// code with std::errc values.
[[noreturn]] void fail(const char* what, const fs::path& path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

Data readAll(const fs::path& path)
{
    // Opening a folder this way can succeed; the read that follows then reports the error.
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot read", path, errno);
    Data bytes;
    std::uint8_t buffer[65536];
    for (;;) {
        // A read may return less than the buffer holds, so only a count of 0 ends the loop. A
        // regular file of 150000 bytes typically arrives as 65536, 65536 and 18928 bytes, then 0.
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // close() may overwrite errno, so the cause of the failed read is saved before it.
            const int error = errno;
            ::close(fd);
            fail("cannot read", path, error);
        }
        if (count == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    ::close(fd);
    return bytes;
}

// Gives UTF-8 text, or nullopt when the bytes do not fit the encoding; there is no partial result.
// Empty input gives an empty text, which differs from nullopt.
std::optional<std::string> decodeText(const Data& bytes, KXFileManager::StringEncoding encoding)
{
    std::string text;
    switch (encoding) {
    case KXFileManager::StringEncoding::utf8:
        text.assign(bytes.begin(), bytes.end());
        if (!isValidUTF8(text))
            return std::nullopt;
        return text;
    case KXFileManager::StringEncoding::ascii:
        for (std::uint8_t byte : bytes) {
            if (byte >= 0x80)
                return std::nullopt;
            text += static_cast<char>(byte);
        }
        return text;
    case KXFileManager::StringEncoding::isoLatin1:
        for (std::uint8_t byte : bytes) {
            // Latin-1 byte values equal their code points, so no byte can be refused. Those from
            // 0x80 need two UTF-8 bytes: 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            if (byte < 0x80) {
                text += static_cast<char>(byte);
            } else {
                text += static_cast<char>(0xC0 | (byte >> 6));
                text += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
        return text;
    }
    // Reached only by a value outside the three enumerators.
    return std::nullopt;
}

} // namespace

KXFileManager::KXFileManager(std::optional<URL> baseURL, bool doNotBackUp)
    : baseURL_(std::move(baseURL))
    , doNotBackUp_(doNotBackUp)
{
}

KXFileManager::KXFileManager(const std::string& appGroup, const std::string& directory, bool doNotBackUp)
    : doNotBackUp_(doNotBackUp)
{
    // A lookup without a result leaves baseURL_ without a value instead of throwing here. The
    // empty directory is handled apart because appending "" to a path would add a trailing
    // separator.
    if (const auto container = KXSearchPath::appGroupLocation(appGroup))
        baseURL_ = directory.empty() ? *container : *container / directory;
}

KXFileManager::KXFileManager(KXSearchPathDirectory kind, const std::string& directory, bool doNotBackUp)
    : doNotBackUp_(doNotBackUp)
{
    if (const auto location = KXSearchPath::location(kind))
        baseURL_ = directory.empty() ? *location : *location / directory;
}

KXFileManager::URL KXFileManager::target(const std::string& file, const std::optional<std::string>& directory) const
{
    return KXTargetPath::check(baseURL_, file, directory).location;
}

void KXFileManager::requireWriteEnabled() const
{
    if (!writeEnabled_)
        throw KXFileManagerError(KXFileManagerError::writeNotEnabled);
}

// Must come after the content work has succeeded. With writing disabled, setLastAccessDate throws
// on its way to the attribute; catching that here is what keeps reads usable on such a store.
void KXFileManager::stamp(const std::string& file)
{
    try {
        setLastAccessDate(std::nullopt, file);
    } catch (const std::exception&) {
        // A read or write succeeds whether or not its stamp could be made.
    }
}

KXFileManager::URL KXFileManager::fullUrl(const std::string& file, const std::optional<std::string>& directory) const
{
    return target(file, directory);
}

void KXFileManager::create(const std::string& directory)
{
    fs::create_directories(target("", directory));
}

void KXFileManager::createParentDirectory(const std::string& file)
{
    const URL parent = target(file).parent_path();
    // A location with no folder part has an empty parent, which names nothing to create.
    if (!parent.empty())
        fs::create_directories(parent);
}

std::vector<std::string> KXFileManager::contents(const std::string& directory) const
{
    return KXDirectoryListing::names(target("", directory));
}

std::vector<std::string> KXFileManager::enumerate(const std::string& directory) const
{
    return enumerateURL(target("", directory));
}

bool KXFileManager::isDirectory(const std::string& file, const std::string& directory) const
{
    try {
        const KXTargetPath::Checked checked = KXTargetPath::check(baseURL_, file, directory);
        // The check has already looked at the item unless a link lies on the way.
        if (checked.item == KXTargetPath::Item::unknown)
            return isDirectoryURL(checked.location);
        return checked.item == KXTargetPath::Item::directory;
    } catch (const std::exception&) {
        // A refused path or a failed look counts as "not a directory", so callers cannot tell
        // these cases apart.
        return false;
    }
}

std::vector<std::string> KXFileManager::subdirectories(const std::string& directory) const
{
    std::vector<std::string> names;
    // Each name is checked again together with its folder. An entry that disappears after the
    // listing is left out rather than ending the call, though a failure of the listing itself
    // still reaches the caller.
    for (const std::string& name : contents(directory)) {
        if (isDirectory(name, directory))
            names.push_back(name);
    }
    return names;
}

void KXFileManager::write(const std::string& file, const Data& data, std::optional<bool> encrypt, const std::optional<Data>& key)
{
    requireWriteEnabled();
    // Without an explicit choice, content is enciphered exactly when a provider is set. An
    // explicit false stores plain bytes even with a provider, and an explicit true without one
    // throws below.
    const bool enciphering = encrypt.value_or(encryptionProvider_ != nullptr);
    const KXTargetPath::Target place = KXTargetPath::resolve(baseURL_, file, std::nullopt);
    // The name was checked just now; its folders are made where it resolved.
    if (const URL parent = place.location.parent_path(); !parent.empty())
        fs::create_directories(parent);
    if (enciphering) {
        if (!encryptionProvider_)
            throw KXFileManagerError(KXFileManagerError::encryptionProviderNotSet);
        // Enciphering finishes before the replacement starts, so a provider that throws leaves the
        // existing file's content as it was. The remembered key travels with the new content in
        // the same call.
        auto [keyToRemember, enciphered] = encryptionProvider_->encrypt(data, key);
        KXReplaceFile::write(place.resolved, enciphered, keyToRemember, flushesWrites_);
    } else {
        KXReplaceFile::write(place.resolved, data, std::nullopt, flushesWrites_);
    }
    // This has to follow the replacement, because excludeFromBackup throws for an item that does
    // not exist yet.
    if (doNotBackUp_)
        excludeFromBackup(file);
    stamp(file);
}

void KXFileManager::write(const std::string& file, const std::string& string, bool encrypt, const std::optional<Data>& key)
{
    requireWriteEnabled();
    if (!isValidUTF8(string))
        throw KXFileManagerError(KXFileManagerError::stringEncodingError, "the text is not valid UTF-8");
    // The choice is passed on as an explicit one, so text is never enciphered merely because a
    // provider is set.
    write(file, Data(string.begin(), string.end()), std::optional<bool>(encrypt), key);
}

void KXFileManager::excludeFromBackup(const std::string& file)
{
    // Linux has no per-item backup flag; the mark is accepted for any item that exists.
    const KXTargetPath::Checked checked = KXTargetPath::check(baseURL_, file, std::nullopt);
    if (checked.item == KXTargetPath::Item::directory || checked.item == KXTargetPath::Item::other)
        return;
    std::error_code error;
    // For an item that is simply absent, exists() returns false with a clear error code, so ENOENT
    // is supplied to give the exception a cause.
    if (!fs::exists(checked.location, error))
        fail("cannot exclude from backup", checked.location, error ? error.value() : ENOENT);
}

void KXFileManager::append(const std::string& file, const Data& data)
{
    requireWriteEnabled();
    // Plain bytes added behind enciphered ones would leave content in two forms under one key. A
    // missing file has no key and passes on to the open below.
    if (isEncrypted(file))
        throw KXFileManagerError(KXFileManagerError::cannotAppendToEncryptedFile);
    const URL location = target(file);
    // O_CREAT is left out on purpose of the branch below: a missing file shows up as ENOENT and
    // goes through write(), which makes its folders, applies the encryption default and does its
    // own stamping.
    const int fd = ::open(location.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            fail("cannot open for appending", location, errno);
        write(file, data, std::nullopt, std::nullopt);
        return;
    }
    size_t written = 0;
    while (written < data.size()) {
        // A write may take only part of the data. If 4096 of 10000 bytes are accepted, the next
        // round starts at offset 4096 with 5904 left. A later failure leaves the bytes already
        // appended in place.
        const ssize_t count = ::write(fd, data.data() + written, data.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            ::close(fd);
            fail("cannot append", location, error);
        }
        written += static_cast<size_t>(count);
    }
    ::close(fd);
    stamp(file);
}

void KXFileManager::append(const std::string& file, const std::string& string)
{
    requireWriteEnabled();
    if (!isValidUTF8(string))
        throw KXFileManagerError(KXFileManagerError::stringEncodingError, "the text is not valid UTF-8");
    append(file, Data(string.begin(), string.end()));
}

Data KXFileManager::read(const std::string& file)
{
    const URL location = target(file);
    // The key's presence alone decides whether the content is deciphered. With a key but no
    // provider, the call fails before the content is read.
    const std::optional<Data> key = encryptionKey(file);
    if (!key) {
        Data bytes = readAll(location);
        stamp(file);
        return bytes;
    }
    if (!encryptionProvider_)
        throw KXFileManagerError(KXFileManagerError::encryptionProviderNotSet);
    Data plain = encryptionProvider_->decrypt(readAll(location), *key);
    // Stamped only once deciphering has succeeded, so a failed read does not count as an access.
    stamp(file);
    return plain;
}

Data KXFileManager::readData(const std::string& file)
{
    return read(file);
}

std::string KXFileManager::read(const std::string& file, StringEncoding encoding)
{
    return readString(file, encoding);
}

std::string KXFileManager::readString(const std::string& file, StringEncoding encoding)
{
    const URL location = target(file);
    std::optional<std::string> text = decodeText(readAll(location), encoding);
    if (!text)
        throw KXFileManagerError(KXFileManagerError::stringEncodingError, "the bytes of \"" + file + "\" are not text in that encoding");
    stamp(file);
    // The text sits inside an optional, so a plain return of *text would copy it.
    return std::move(*text);
}

bool KXFileManager::fileExists(const std::string& file) const
{
    try {
        const KXTargetPath::Checked checked = KXTargetPath::check(baseURL_, file, std::nullopt);
        if (checked.item == KXTargetPath::Item::unknown) {
            std::error_code error;
            // Looks through links, so one whose destination is gone counts as missing; the
            // error-code overload turns a failed look into false.
            return fs::exists(checked.location, error);
        }
        return checked.item != KXTargetPath::Item::missing;
    } catch (const std::exception&) {
        return false;
    }
}

void KXFileManager::deleteFile(const std::string& file)
{
    const URL location = target(file);
    std::error_code error;
    // remove_all reports nothing for a missing item, hence this test. symlink_status does not
    // follow a final link, so a dangling link still counts as present.
    if (!fs::exists(fs::symlink_status(location, error)))
        fail("cannot delete", location, ENOENT);
    fs::remove_all(location);
}

std::vector<std::string> KXFileManager::tags(const std::string&, const std::optional<std::string>&) const
{
    return {};
}

std::vector<std::string> KXFileManager::enumerateURL(const URL& url)
{
    return KXDirectoryListing::walk(url);
}

bool KXFileManager::isDirectoryURL(const URL& url)
{
    std::error_code error;
    // Follows links, and gives false rather than throwing when the item cannot be examined.
    return fs::is_directory(url, error);
}

bool KXFileManager::isHidden(const URL& url)
{
    // A path ending in a separator has an empty filename, so "a/.git/" is not hidden while
    // "a/.git" is.
    const std::string name = url.filename().string();
    return !name.empty() && name.front() == '.' && name != "." && name != "..";
}
