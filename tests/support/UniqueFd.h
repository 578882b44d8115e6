#pragma once

// A file descriptor with one owner: closed when the owner goes, moved but
// never copied.

#include <unistd.h>

#include <utility>

namespace tevratest {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : value(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : value(std::exchange(other.value, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        reset(std::exchange(other.value, -1));
        return *this;
    }
    ~UniqueFd() { reset(); }

    int get() const { return value; }
    // Closes the one held, then holds `fd`.
    void reset(int fd = -1) {
        if (value >= 0) ::close(value);
        value = fd;
    }

private:
    int value = -1;
};

}  // namespace tevratest
