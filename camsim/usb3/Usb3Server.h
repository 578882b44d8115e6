#pragma once

// The simulated USB3 Vision camera's socket: one Unix stream socket that the
// test libusb connects to (UsbWire.h), a thread per connection. Unplugging
// closes every host connection, as a cable pulled ends every transfer.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Usb3Device.h"

namespace camsim::usb3 {

class Usb3Server {
public:
    explicit Usb3Server(Usb3Device& device);
    ~Usb3Server();
    Usb3Server(const Usb3Server&) = delete;
    Usb3Server& operator=(const Usb3Server&) = delete;

    // Binds and listens at `path` (replacing a stale socket file). False with
    // the reason in `error`.
    bool listen(const std::string& path, std::string& error);
    // Accepts connections until stop() (from a signal handler's thread).
    void run();
    void stop();

private:
    void serve(int fd);
    void serveControl(int fd, Token token, std::uint64_t plug);
    void serveData(int fd, Token token, std::uint64_t plug);
    void serveAdmin(int fd);
    void dropHostConnections();
    void track(int fd, bool add);

    Usb3Device& device;
    std::string socketPath;
    int listenFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::atomic<Token> nextToken{1};
    std::mutex mutex;
    std::set<int> hostConnections;
    std::set<Token> liveControls;
    // A thread per connection; those whose connection ended are joined at the
    // next accept, so that a long-lived simulator listed again and again
    // keeps no dead threads.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Worker> workers;
};

}  // namespace camsim::usb3
