/*
 * Wraps the platform's xattr calls so that callers use names without the "user." prefix, which is
 * added on the way in and stripped in list. Reads take two calls, one for the size and one for the
 * bytes, and a mismatch between them is an error, not a reason to retry. Failed writes all go
 * through throwWriteError, while removal reports nothing.
 */
#include "KXUserAttributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include "KXFileManagerError.h"
#include "QDUTF8.h"

namespace {

constexpr std::string_view prefix = "user.";

std::string platformName(const std::string& name)
{
    return std::string(prefix) + name;
}

bool unsupported(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP;
}

std::string unsupportedMessage(const std::filesystem::path& path)
{
    return "the file system of " + path.string() + " does not support user extended attributes";
}

// Sorts the error into three messages: unsupported file system, no room, and the rest through
// strerror. The code arrives as an argument, so building the text cannot change it.
[[noreturn]] void throwWriteError(int error, const std::filesystem::path& path, const std::string& name, size_t size)
{
    std::string detail;
    if (unsupported(error))
        detail = unsupportedMessage(path);
    else if (error == ENOSPC || error == E2BIG || error == ERANGE)
        detail = "no room for the attribute \"" + name + "\" of " + std::to_string(size) + " bytes on " + path.string() + " (about 4 KiB fit on one inode)";
    else
        detail = "cannot set \"" + name + "\" on " + path.string() + ": " + std::strerror(error);
    throw KXFileManagerError(KXFileManagerError::writeExtendedAttributeError, detail);
}

} // namespace

namespace KXUserAttributes {

std::vector<std::string> list(const std::filesystem::path& path)
{
    const ssize_t size = listxattr(path.c_str(), nullptr, 0);
    if (size < 1)
        return {};
    std::string buffer(static_cast<size_t>(size), '\0');
    const ssize_t count = listxattr(path.c_str(), buffer.data(), buffer.size());
    // A list that shrank gives a smaller count and one that grew fails with -1, so one comparison
    // catches both.
    if (count != size)
        throw KXFileManagerError(KXFileManagerError::invalidExtendedAttribute, "the attribute list of " + path.string() + " changed while it was read");
    std::vector<std::string> names;
    size_t start = 0;
    while (start < buffer.size()) {
        const size_t end = buffer.find('\0', start);
        const std::string piece = buffer.substr(start, (end == std::string::npos ? buffer.size() : end) - start);
        // The buffer can mix namespaces: of "user.a" and "security.b", the first yields "a" and
        // the second is skipped. A bare "user." is skipped too.
        if (piece.size() > prefix.size() && piece.compare(0, prefix.size(), prefix) == 0) {
            const std::string name = piece.substr(prefix.size());
            // A name that is not valid UTF-8 keeps its place in the list as an empty string.
            names.push_back(isValidUTF8(name) ? name : std::string());
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return names;
}

Data get(const std::filesystem::path& path, const std::string& name)
{
    // c_str() would end the name at the NUL and read a different attribute.
    if (name.find('\0') != std::string::npos)
        throw KXFileManagerError(KXFileManagerError::invalidExtendedAttribute, "an attribute name holds a NUL byte");
    const std::string attribute = platformName(name);
    const ssize_t size = getxattr(path.c_str(), attribute.c_str(), nullptr, 0);
    if (size <= 0) {
        // Saved before the strings are built, as that may change errno. For size 0 the value is
        // stale, and the message does not use it.
        const int error = errno;
        std::string detail = size == 0 ? "\"" + name + "\" of " + path.string() + " is empty"
            : unsupported(error)       ? unsupportedMessage(path)
                                       : "cannot read \"" + name + "\" of " + path.string() + ": " + std::strerror(error);
        throw KXFileManagerError(KXFileManagerError::invalidExtendedAttribute, detail);
    }
    Data value(static_cast<size_t>(size));
    const ssize_t count = getxattr(path.c_str(), attribute.c_str(), value.data(), value.size());
    if (count != size)
        throw KXFileManagerError(KXFileManagerError::invalidExtendedAttribute, "\"" + name + "\" of " + path.string() + " changed while it was read");
    return value;
}

void set(const std::filesystem::path& path, const std::string& name, const Data& value)
{
    if (name.find('\0') != std::string::npos)
        throwWriteError(EINVAL, path, name, value.size());
    // Flags of 0 create the attribute or replace an existing one.
    if (setxattr(path.c_str(), platformName(name).c_str(), value.data(), value.size(), 0) != 0)
        throwWriteError(errno, path, name, value.size());
}

// Works on the open file whatever its current name; the path serves for messages alone, so a
// caller can name the final destination while the file still has a temporary name.
void setOnDescriptor(int descriptor, const std::filesystem::path& pathForMessages, const std::string& name, const Data& value)
{
    if (name.find('\0') != std::string::npos)
        throwWriteError(EINVAL, pathForMessages, name, value.size());
    if (fsetxattr(descriptor, platformName(name).c_str(), value.data(), value.size(), 0) != 0)
        throwWriteError(errno, pathForMessages, name, value.size());
}

void remove(const std::filesystem::path& path, const std::string& name)
{
    if (name.find('\0') != std::string::npos)
        return;
    // The result is dropped, so a missing attribute and a refused removal look the same to the
    // caller.
    removexattr(path.c_str(), platformName(name).c_str());
}

} // namespace KXUserAttributes
