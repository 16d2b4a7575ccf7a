// An open file descriptor, closed with its owner (internal to the file store).
#pragma once

#include <unistd.h>

class KXDescriptor {
public:
    explicit KXDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~KXDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    KXDescriptor(const KXDescriptor&) = delete;
    KXDescriptor& operator=(const KXDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};
