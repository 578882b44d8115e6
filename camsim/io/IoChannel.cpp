#include "IoChannel.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace camsim::io {

namespace {

constexpr std::uint64_t kMostTrainPulses = 1000000;
constexpr double kFastestTrain = 100000.0;
constexpr std::size_t kLongestLine = 4096;
constexpr auto kRetry = std::chrono::milliseconds(50);
constexpr const char* kJoin = "join";

bool parseLine(const std::string& word, int& line) {
    std::string digits = word;
    if (digits.size() > 4 && (digits.compare(0, 4, "line") == 0 || digits.compare(0, 4, "Line") == 0))
        digits = digits.substr(4);
    if (digits.empty() || digits.size() > 2 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    line = std::stoi(digits);
    return line < kIoLines;
}

bool parseUnsigned(const std::string& word, std::uint64_t& value) {
    if (word.empty() || word.size() > 12 || word.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoull(word);
    return true;
}

std::chrono::steady_clock::duration seconds(double value) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(value));
}

// One line from `fd` (without its newline) into `line`; `pending` keeps what
// was read beyond it. False at the end of the stream or on an error.
bool readLine(int fd, std::string& pending, std::string& line) {
    for (;;) {
        const auto end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        if (pending.size() > kLongestLine) return false;
        char chunk[512];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        pending.append(chunk, static_cast<std::size_t>(got));
    }
}

bool writeLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t put = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        sent += static_cast<std::size_t>(put);
    }
    return true;
}

bool addressOf(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

// A connected socket, or -1 with errno of the connect.
int connectTo(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
    const int why = errno;
    ::close(fd);
    errno = why;
    return -1;
}

int listenOn(const sockaddr_un& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 16) == 0)
        return fd;
    ::close(fd);
    return -1;
}

class SharedChannel final : public IoChannel {
public:
    SharedChannel(const sockaddr_un& where, CameraModel& camera) : address(where), model(camera) {
        std::thread([this] { run(); }).detach();
    }

private:
    // Joins the channel when another simulator listens on it, else listens;
    // takes over when the listener goes.
    void run() {
        for (;;) {
            const int member = connectTo(address);
            if (member >= 0) {
                serveAsMember(member);
                ::close(member);
                continue;
            }
            if (errno == ECONNREFUSED) ::unlink(address.sun_path);  // left by a simulator that ended
            const int listener = listenOn(address);
            if (listener >= 0) {
                serveAsHub(listener);
                ::close(listener);
            }
            std::this_thread::sleep_for(kRetry);
        }
    }

    void serveAsMember(int fd) {
        if (!writeLine(fd, kJoin)) return;
        std::string pending;
        std::string line;
        while (readLine(fd, pending, line)) {
            // "at NANOSECONDS COMMAND": the listener's time of the command.
            std::istringstream words(line);
            std::string at;
            std::int64_t nanoseconds = 0;
            words >> at >> nanoseconds;
            std::string rest;
            std::getline(words, rest);
            IoCommand command;
            std::string error;
            const std::string reply =
                at == "at" && parseCommand(rest, command, error)
                    ? applyCommand(command, model,
                                   std::chrono::steady_clock::time_point(std::chrono::nanoseconds(nanoseconds)))
                    : "error: " + (error.empty() ? std::string("malformed relay") : error);
            if (!writeLine(fd, reply)) return;
        }
    }

    void serveAsHub(int listener) {
        for (;;) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            std::thread([this, fd] { serveClient(fd); }).detach();
        }
    }

    void serveClient(int fd) {
        std::string pending;
        std::string line;
        bool first = true;
        while (readLine(fd, pending, line)) {
            if (first && line == kJoin) {
                std::lock_guard<std::mutex> guard(membersLock);
                members.push_back({fd, pending});
                return;  // the member's socket is now read by the commands' relay
            }
            first = false;
            if (!writeLine(fd, relay(line))) break;
        }
        ::close(fd);
    }

    // Applies a client's command here and on every member, with one time.
    std::string relay(const std::string& line) {
        IoCommand command;
        std::string error;
        if (!parseCommand(line, command, error)) return "error: " + error;
        std::lock_guard<std::mutex> guard(membersLock);
        const auto at = std::chrono::steady_clock::now();
        std::vector<std::string> replies{applyCommand(command, model, at)};
        const std::string relayed =
            "at " +
            std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count()) + " " +
            line;
        for (auto member = members.begin(); member != members.end();) {
            std::string reply;
            if (writeLine(member->fd, relayed) && readLine(member->fd, member->pending, reply)) {
                replies.push_back(reply);
                ++member;
            } else {
                ::close(member->fd);  // a simulator that ended
                member = members.erase(member);
            }
        }
        for (const std::string& reply : replies)
            if (reply.rfind("ok", 0) != 0) return reply;
        if (command.kind != IoCommand::Kind::Stats) return "ok";
        std::string joined = "ok";
        for (std::size_t i = 0; i < replies.size(); ++i)
            joined += (i == 0 ? " " : "; ") + replies[i].substr(replies[i].size() > 3 ? 3 : replies[i].size());
        return joined;
    }

    struct Member {
        int fd;
        std::string pending;
    };

    sockaddr_un address;
    CameraModel& model;
    std::mutex membersLock;
    std::vector<Member> members;
};

}  // namespace

bool parseCommand(const std::string& text, IoCommand& out, std::string& error) {
    std::istringstream words(text);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    if (parts.empty()) {
        error = "empty command";
        return false;
    }
    const std::string& verb = parts[0];
    IoCommand command;
    if (verb == "stats") {
        if (parts.size() != 1) {
            error = "usage: stats";
            return false;
        }
        command.kind = IoCommand::Kind::Stats;
        out = command;
        return true;
    }
    if (parts.size() < 2 || !parseLine(parts[1], command.line)) {
        error = parts.size() < 2 ? "'" + verb + "' needs a line" : "no such line '" + parts[1] + "' (line0..line15)";
        if (verb != "pulse" && verb != "set" && verb != "train")
            error = "unknown command '" + verb + "' (pulse, set, train, stats)";
        return false;
    }
    std::uint64_t number = 0;
    if (verb == "pulse" && parts.size() <= 3) {
        command.kind = IoCommand::Kind::Pulse;
        if (parts.size() == 3) {
            if (!parseUnsigned(parts[2], number) || number == 0) {
                error = "pulse width '" + parts[2] + "' is no positive number of microseconds";
                return false;
            }
            command.width = std::chrono::microseconds(number);
        }
    } else if (verb == "set" && parts.size() == 3 && (parts[2] == "high" || parts[2] == "low")) {
        command.kind = IoCommand::Kind::Set;
        command.high = parts[2] == "high";
    } else if (verb == "train" && parts.size() == 4) {
        command.kind = IoCommand::Kind::Train;
        char* end = nullptr;
        command.rate = std::strtod(parts[2].c_str(), &end);
        if (*end != '\0' || !std::isfinite(command.rate) || command.rate <= 0 || command.rate > kFastestTrain) {
            error = "rate '" + parts[2] + "' is no number of pulses per second in (0, 100000]";
            return false;
        }
        if (!parseUnsigned(parts[3], command.count) || command.count == 0 || command.count > kMostTrainPulses) {
            error = "count '" + parts[3] + "' is not 1..1000000";
            return false;
        }
        // Pulses of half the period, at most the default width.
        const auto half = std::chrono::duration_cast<std::chrono::microseconds>(seconds(0.5 / command.rate));
        command.width = std::max(std::chrono::microseconds(1), std::min(command.width, half));
    } else {
        error = verb == "pulse"   ? "usage: pulse LINE [WIDTH_US]"
                : verb == "set"   ? "usage: set LINE high|low"
                : verb == "train" ? "usage: train LINE RATE COUNT"
                                  : "unknown command '" + verb + "' (pulse, set, train, stats)";
        return false;
    }
    out = command;
    return true;
}

std::string applyCommand(const IoCommand& command, CameraModel& model, std::chrono::steady_clock::time_point at) {
    switch (command.kind) {
        case IoCommand::Kind::Pulse:
            model.scheduleLine(command.line, true, at);
            model.scheduleLine(command.line, false, at + command.width);
            break;
        case IoCommand::Kind::Set: model.scheduleLine(command.line, command.high, at); break;
        case IoCommand::Kind::Train:
            for (std::uint64_t i = 0; i < command.count; ++i) {
                const auto start = at + seconds(static_cast<double>(i) / command.rate);
                model.scheduleLine(command.line, true, start);
                model.scheduleLine(command.line, false, start + command.width);
            }
            break;
        case IoCommand::Kind::Stats: {
            const IoCounters counts = model.ioCounters();
            return "ok " + model.identity().serial + " triggers=" + std::to_string(counts.triggers) +
                   " missed=" + std::to_string(counts.missed) + " acquiring=" + (model.acquiring() ? "1" : "0");
        }
    }
    return "ok";
}

std::unique_ptr<IoChannel> IoChannel::open(const std::string& socketPath, CameraModel& model, std::string& error) {
    sockaddr_un address;
    if (!addressOf(socketPath, address)) {
        error = "--io: '" + socketPath + "' is no usable Unix socket path";
        return nullptr;
    }
    return std::make_unique<SharedChannel>(address, model);
}

}  // namespace camsim::io
