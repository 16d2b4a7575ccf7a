#include "AtomicFile.h"

#include "CloudError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <sstream>
#include <string_view>
#include <vector>

namespace Cloud {

std::string randomSuffix()
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    std::ostringstream out;
    out << std::hex << generator();
    return out.str();
}

namespace {

constexpr std::string_view temporaryPrefix = ".incoming-";

// One of writeFileAtomically's names: the prefix and a random hexadecimal word.
bool isTemporaryName(const std::string& name)
{
    if (!name.starts_with(temporaryPrefix) || name.size() == temporaryPrefix.size() || name.size() > temporaryPrefix.size() + 16) {
        return false;
    }
    return std::all_of(name.begin() + temporaryPrefix.size(), name.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A new temporary file beside the target, locked for as long as it is written, so a sweep never
// takes it; -1 with errno on failure. A file a sweep removed before it was locked is made again.
int newLockedTemporary(const std::filesystem::path& target, std::filesystem::path& temporary)
{
    for (;;) {
        temporary = target.parent_path() / (std::string(temporaryPrefix) + randomSuffix());
        const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0) {
            return -1;
        }
        int locked;
        do {
            locked = ::flock(file, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        struct stat status { };
        if (locked != 0 || ::fstat(file, &status) != 0) {
            const int error = errno;
            ::close(file);
            ::unlink(temporary.c_str());
            errno = error;
            return -1;
        }
        if (status.st_nlink > 0) {
            return file;
        }
        ::close(file);
    }
}

} // namespace

void removeAbandonedTemporaries(const std::filesystem::path& folder, bool withSubfolders)
{
    std::error_code error;
    std::vector<std::filesystem::path> found;
    if (withSubfolders) {
        for (auto entry = std::filesystem::recursive_directory_iterator(folder, error); !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
            if (isTemporaryName(entry->path().filename().string())) {
                found.push_back(entry->path());
            }
        }
    } else {
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (isTemporaryName(entry.path().filename().string())) {
                found.push_back(entry.path());
            }
        }
    }
    for (const auto& file : found) {
        const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0) {
            continue;
        }
        // A write in progress holds its file locked; an interrupted one holds nothing.
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(file.c_str());
        }
        ::close(descriptor);
    }
}

void writeFileAtomically(const std::filesystem::path& target, const std::string& content)
{
    std::filesystem::path temporary;
    const int file = newLockedTemporary(target, temporary);
    if (file < 0) {
        throw CloudError(ErrorCode::internalError, "Cannot write " + target.string() + ": " + std::strerror(errno));
    }
    std::size_t written = 0;
    bool failed = false;
    while (written < content.size()) {
        const ssize_t step = ::write(file, content.data() + written, content.size() - written);
        if (step < 0 && errno == EINTR) {
            continue;
        }
        if (step <= 0) {
            failed = true;
            break;
        }
        written += static_cast<std::size_t>(step);
    }
    failed = failed || ::fsync(file) != 0;
    // Renamed while still locked, so no sweep can take it between its last byte and its rename.
    if (failed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        ::close(file);
        throw CloudError(ErrorCode::internalError, "Cannot write " + target.string() + ": " + std::strerror(error));
    }
    if (::close(file) != 0) {
        throw CloudError(ErrorCode::internalError, "Cannot write " + target.string() + ": " + std::strerror(errno));
    }
}

} // namespace Cloud
