#pragma once

#include <unistd.h>
#include <utility>

// An open descriptor, closed with its owner.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)) {}
    // The old descriptor goes to `other` and is closed with it.
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now, for the error that close() alone can report.
    int closeChecked() { return close(std::exchange(m_fd, -1)); }

private:
    int m_fd;
};
