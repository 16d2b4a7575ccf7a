/*
 * Replaces a file by writing a complete new one under a temporary name in the same folder and
 * renaming it over the old one. Mode, user attributes and, where allowed, the owner are copied
 * before the rename, so the destination name does not show a half-prepared file. The exclusive
 * lock on the temporary file ties the writer to the sweep, which deletes a leftover when it can
 * take that lock itself.
 */
#include "KXReplaceFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include "KXDescriptor.h"
#include "KXDirectoryListing.h"
#include "KXFileManagerError.h"
#include "KXUserAttributes.h"

namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error)
{
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

constexpr char temporaryMark[] = ".kxtmp-";
constexpr std::size_t temporaryDigits = 16;

// A temporary name beside the destination that no store lists as one of its own files for long.
std::filesystem::path temporaryName(const std::filesystem::path& destination)
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    // 200 bytes of stem, the leading dot and the 23-byte suffix make at most 224, under the usual
    // 255-byte limit for a name.
    std::string stem = destination.filename().string().substr(0, 200);
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "%s%016llx", temporaryMark, static_cast<unsigned long long>(generator()));
    return destination.parent_path() / ("." + stem + suffix);
}

bool isTemporaryName(const std::string& name)
{
    // sizeof counts the closing NUL, hence the minus 1: 7 + 16 = 23. With the dot and one stem
    // character a match has at least 25.
    const std::size_t tail = sizeof temporaryMark - 1 + temporaryDigits;
    if (name.size() <= tail + 1 || name.front() != '.')
        return false;
    const std::size_t mark = name.size() - tail;
    if (name.compare(mark, sizeof temporaryMark - 1, temporaryMark) != 0)
        return false;
    return name.find_first_not_of("0123456789abcdef", mark + sizeof temporaryMark - 1) == std::string::npos;
}

void writeAll(int fd, const Data& bytes, const std::filesystem::path& path)
{
    size_t written = 0;
    // write may take fewer bytes than asked, so each round goes on from the count reached.
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write", path, errno);
        }
        written += static_cast<size_t>(count);
    }
}

void syncFolder(const std::filesystem::path& folder)
{
    // The rename changes the folder's entries, which fsync on the file itself does not cover.
    // Errors here are not reported.
    KXDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

void carryOver(const std::filesystem::path& from, int toFd, const std::filesystem::path& toPath)
{
    struct stat info { };
    // With no regular file to inherit from, the new one keeps the mode given by open, 0666 less
    // the umask.
    if (::stat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    ::fchmod(toFd, info.st_mode & 07777);
    // Keeping the owner needs privileges; without them the new file stays the writer's, which is harmless.
    [[maybe_unused]] const int ownerKept = ::fchown(toFd, info.st_uid, info.st_gid);
    for (const std::string& name : KXUserAttributes::list(from)) {
        KXUserAttributes::setOnDescriptor(toFd, toPath, name, KXUserAttributes::get(from, name));
    }
}

} // namespace

namespace KXReplaceFile {

void write(const std::filesystem::path& destination, const Data& bytes, const std::optional<Data>& encryptionKey,
    bool flush)
{
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporaryName(destination);
        // O_EXCL makes a taken name fail with EEXIST, which leads to another random name; other
        // errors end the attempts at once.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            fail("cannot create", temporary, errno);
    }
    if (fd < 0)
        fail("cannot create", temporary, EEXIST);
    KXDescriptor file(fd);
    // Held until the file is renamed or removed, so that no sweep takes it for an abandoned one.
    ::flock(fd, LOCK_EX);

    std::optional<KXFileManagerError> keyError;
    try {
        writeAll(fd, bytes, temporary);
        carryOver(destination, fd, temporary);
        if (encryptionKey) {
            try {
                // Comes after carryOver so that the new key overwrites an EncryptionKey copied
                // from the old file. A refusal is held back until the content is in place.
                KXUserAttributes::setOnDescriptor(fd, destination, "EncryptionKey", *encryptionKey);
            } catch (const KXFileManagerError& error) {
                keyError = error;
            }
        }
        // Must precede the rename, or the new name could reach the disk before its content.
        if (flush && ::fsync(fd) != 0)
            fail("cannot write", temporary, errno);
        if (::rename(temporary.c_str(), destination.c_str()) != 0)
            fail("cannot replace", destination, errno);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (flush)
        syncFolder(destination.parent_path());
    if (keyError)
        throw *keyError;
}

void removeAbandoned(const std::filesystem::path& folder)
{
    for (const auto& entry : KXDirectoryListing::walkEntries(folder)) {
        const std::filesystem::path path = folder / entry.path;
        if (entry.kind != KXDirectoryListing::Kind::other || !isTemporaryName(path.filename().string()))
            continue;
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO of that name from
        // stalling the sweep.
        KXDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info { };
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // The kernel drops a flock when its holder dies, so getting it without waiting means no
        // writer holds the file.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
    }
}

} // namespace KXReplaceFile
