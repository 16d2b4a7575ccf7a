#include "AtomicFile.h"

#include "CloudError.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <sstream>

namespace Cloud {

std::string randomSuffix()
{
    static thread_local std::mt19937_64 generator { std::random_device {}() };
    std::ostringstream out;
    out << std::hex << generator();
    return out.str();
}

void writeFileAtomically(const std::filesystem::path& target, const std::string& content)
{
    const std::filesystem::path temporary = target.parent_path() / (".incoming-" + randomSuffix());
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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
    failed = ::close(file) != 0 || failed;
    if (failed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw CloudError(ErrorCode::internalError, "Cannot write " + target.string() + ": " + std::strerror(error));
    }
}

} // namespace Cloud
