/*
 * Lists folders by reading raw directory records with getdents64 and stepping through them by
 * their recorded length. The single-folder listing throws on failure, while both recursive
 * listings share walkEach, which reports paths to a callback and returns quietly. The walk is
 * depth first over an explicit stack of open folders instead of recursion, so it holds one
 * descriptor and one buffer for each level it is in.
 */
#include "KXDirectoryListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "KXDescriptor.h"

namespace {

constexpr std::size_t bufferSize = 32768;

bool isDotOrDotDot(const char* name)
{
    // Each character is read only if the one before was a dot, so the test stays within the
    // string. Names such as ".x" and "..x" are not matched.
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

int openFolder(const std::filesystem::path& folder)
{
    // O_DIRECTORY makes the open fail for anything but a folder. O_NOFOLLOW is absent, so a link
    // given as the starting folder is followed, unlike links met during the walk.
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// One folder being read during the walk; its entries sit in the buffer of its depth.
struct Frame {
    int fd;
    std::size_t prefixLength; // the length of the relative path of its entries before their names
    std::size_t offset = 0;
    std::size_t length = 0;
};

} // namespace

namespace KXDirectoryListing {

std::vector<std::string> names(const std::filesystem::path& folder)
{
    const KXDescriptor fd(openFolder(folder));
    if (fd.get() < 0) {
        // Copied first, because building the exception may change errno.
        const int error = errno;
        throw std::filesystem::filesystem_error("directory iterator cannot open directory", folder, std::error_code(error, std::generic_category()));
    }
    std::vector<std::string> result;
    const auto buffer = std::make_unique<char[]>(bufferSize);
    for (;;) {
        const ssize_t count = ::getdents64(fd.get(), buffer.get(), bufferSize);
        if (count < 0) {
            const int error = errno;
            throw std::filesystem::filesystem_error("directory iterator cannot advance", folder, std::error_code(error, std::generic_category()));
        }
        // Zero marks the end of the folder; a full listing may take several reads.
        if (count == 0)
            return result;
        for (ssize_t offset = 0; offset < count;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.get() + offset);
            // Records vary in length with their names, so only d_reclen leads to the next one.
            offset += entry->d_reclen;
            if (!isDotOrDotDot(entry->d_name))
                result.emplace_back(entry->d_name);
        }
    }
}

// Calls found with each path and its kind, in walk order.
template <class Found>
static void walkEach(const std::filesystem::path& folder, Found found)
{
    const int rootFd = openFolder(folder);
    if (rootFd < 0)
        return;

    std::vector<Frame> stack { Frame { rootFd, 0 } };
    std::vector<std::unique_ptr<char[]>> buffers; // one per depth, reused by siblings
    std::string prefix;
    const auto closeAll = [&stack] {
        for (const Frame& frame : stack)
            ::close(frame.fd);
        stack.clear();
    };

    while (!stack.empty()) {
        const std::size_t depth = stack.size() - 1;
        // The stack grows by one folder at a time, so one new buffer is enough. A parent's buffer
        // is left alone while its child is read, and the parent resumes at its saved offset.
        if (buffers.size() <= depth)
            buffers.push_back(std::make_unique<char[]>(bufferSize));
        char* buffer = buffers[depth].get();
        // This reference points into the stack and is invalid after a push, pop or clear, so each
        // of those must be the last step of a pass.
        Frame& top = stack.back();
        // A new frame has both values at 0, so its first pass reads from the folder.
        if (top.offset >= top.length) {
            const ssize_t count = ::getdents64(top.fd, buffer, bufferSize);
            // A refused read ends only this folder, through the branch below; other errors close
            // every open folder and end the walk.
            if (count < 0 && errno != EACCES) {
                closeAll();
                break;
            }
            if (count <= 0) {
                ::close(top.fd);
                stack.pop_back();
                continue;
            }
            top.offset = 0;
            top.length = static_cast<std::size_t>(count);
        }
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + top.offset);
        top.offset += entry->d_reclen;
        if (isDotOrDotDot(entry->d_name))
            continue;

        // Cuts off the previous entry's path. With a prefixLength of 2, "a/b/c" shrinks to "a/"
        // and the name "d" makes it "a/d".
        prefix.resize(top.prefixLength);
        prefix += entry->d_name;

        bool isFolder = entry->d_type == DT_DIR;
        bool isLink = entry->d_type == DT_LNK;
        // Some file systems report no type, so the entry itself is examined without following a
        // link. If that fails, it is listed as other and not entered.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info { };
            const bool known = ::fstatat(top.fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0;
            isFolder = known && S_ISDIR(info.st_mode);
            isLink = known && S_ISLNK(info.st_mode);
        }
        // Reported before the folder is opened, so a folder that refuses access is still listed.
        found(prefix, isFolder ? Kind::folder : isLink ? Kind::link
                                                       : Kind::other);
        if (!isFolder)
            continue;
        // No link is followed, even one swapped in since the entry was read.
        const int fd = ::openat(top.fd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == EACCES)
                continue;
            closeAll();
            break;
        }
        // The slash is part of the stored length: for "a" the prefix becomes "a/" and the child's
        // prefixLength is 2.
        prefix += '/';
        stack.push_back(Frame { fd, prefix.size() });
    }
}

std::vector<std::string> walk(const std::filesystem::path& folder)
{
    std::vector<std::string> paths;
    walkEach(folder, [&paths](const std::string& path, Kind) { paths.push_back(path); });
    return paths;
}

std::vector<Entry> walkEntries(const std::filesystem::path& folder)
{
    std::vector<Entry> entries;
    walkEach(folder, [&entries](const std::string& path, Kind kind) { entries.push_back(Entry { path, kind }); });
    return entries;
}

} // namespace KXDirectoryListing
