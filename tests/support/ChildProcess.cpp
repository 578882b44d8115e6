#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace tevratest {
namespace {

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Ours, less what `changes` sets anew or removes, then what it sets (its last
// word on a name wins).
std::vector<std::string> childEnvironment(const std::vector<std::string>& changes) {
    std::vector<std::string> names;
    for (const auto& change : changes) names.push_back(nameOf(change));
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::find(names.begin(), names.end(), nameOf(*entry)) == names.end()) entries.emplace_back(*entry);
    }
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const bool changedAgain =
            std::find(names.begin() + static_cast<std::ptrdiff_t>(i) + 1, names.end(), names[i]) != names.end();
        if (!changedAgain && changes[i].find('=') != std::string::npos) entries.push_back(changes[i]);
    }
    return entries;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A new pseudo-terminal: its master (close-on-exec) and the name of its slave.
bool openTerminal(int& master, std::string& slaveName, std::string& problem) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        problem = std::string("pseudo-terminal: ") + std::strerror(errno);
        closeFd(master);
        return false;
    }
    slaveName = name;
    return true;
}

// In the child between fork and exec: only async-signal-safe calls.
void redirect(int from, int to) {
    if (from >= 0 && from != to) ::dup2(from, to);
}

int openNull() { return ::open("/dev/null", O_RDWR); }

}  // namespace

std::string ownExecutable() {
    char path[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

ChildProcess::~ChildProcess() {
    kill();
    stopReader();
    closeFd(inputFd);
}

bool ChildProcess::start(const std::vector<std::string>& argv, const ChildOptions& options) {
    kill();
    stopReader();
    closeFd(inputFd);
    problem.clear();
    signalled = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        out = Stream{};
        err = Stream{-1, true, {}, 0};
        received.clear();
        consumed = 0;
        outOpen = false;
    }
    if (argv.empty()) {
        problem = "nothing to start";
        return false;
    }
    std::vector<std::string> args = argv;
    std::vector<char*> argp = pointersTo(args);
    std::vector<std::string> environment = childEnvironment(options.environment);
    std::vector<char*> envp = pointersTo(environment);

    int in[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    int errPipe[2] = {-1, -1};
    int execPipe[2] = {-1, -1};  // the child's errno when exec fails
    std::string terminalName;
    auto closeAll = [&] {
        for (int* fd : {&in[0], &in[1], &outPipe[0], &outPipe[1], &errPipe[0], &errPipe[1], &execPipe[0], &execPipe[1]})
            closeFd(*fd);
    };
    const bool captureOut = options.terminal || options.out == Output::Capture;
    const bool captureErr = !options.terminal && options.err == Output::Capture;
    bool ready = ::pipe2(execPipe, O_CLOEXEC) == 0 && ::pipe2(wakeFds, O_CLOEXEC) == 0;
    if (ready && !options.terminal && options.input == Input::Pipe) ready = ::pipe2(in, O_CLOEXEC) == 0;
    if (ready && !options.terminal && captureOut) ready = ::pipe2(outPipe, O_CLOEXEC) == 0;
    if (ready && captureErr) ready = ::pipe2(errPipe, O_CLOEXEC) == 0;
    if (!ready) problem = std::string("pipe: ") + std::strerror(errno);
    if (ready && options.terminal) ready = openTerminal(outPipe[0], terminalName, problem);
    // Our own opening of the terminal, kept until the child has its own: the
    // master reads its end while no one has it open.
    int terminalHeld = -1;
    if (ready && options.terminal) terminalHeld = ::open(terminalName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (!ready) {
        closeAll();
        closeFd(wakeFds[0]);
        closeFd(wakeFds[1]);
        return false;
    }

    const pid_t parent = ::getpid();
    const char* directory = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();
    const char* terminal = options.terminal ? terminalName.c_str() : nullptr;
    child = ::fork();
    if (child == 0) {
        if (options.endWithParent && (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)) ::_exit(127);
        if (terminal != nullptr) {
            // The first terminal a session leader opens becomes its controlling one.
            const int fd = ::setsid() < 0 ? -1 : ::open(terminal, O_RDWR);
            redirect(fd, STDIN_FILENO);
            redirect(fd, STDOUT_FILENO);
            redirect(fd, STDERR_FILENO);
        } else {
            if (options.input != Input::Inherit)
                redirect(options.input == Input::Pipe ? in[0] : openNull(), STDIN_FILENO);
            if (options.out != Output::Inherit)
                redirect(options.out == Output::Capture ? outPipe[1] : openNull(), STDOUT_FILENO);
            if (options.err != Output::Inherit)
                redirect(options.err == Output::Capture ? errPipe[1] : openNull(), STDERR_FILENO);
        }
        if (directory == nullptr || ::chdir(directory) == 0) ::execvpe(argp[0], argp.data(), envp.data());
        const int failure = errno;
        [[maybe_unused]] const ssize_t told = ::write(execPipe[1], &failure, sizeof failure);
        ::_exit(127);
    }
    const int forkError = errno;
    for (int* fd : {&in[0], &outPipe[1], &errPipe[1], &execPipe[1]}) closeFd(*fd);
    int failure = 0;
    ssize_t got = 0;
    if (child > 0) {
        while ((got = ::read(execPipe[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
        }
    } else {
        failure = forkError;
        got = sizeof failure;
    }
    closeFd(execPipe[0]);
    closeFd(terminalHeld);
    if (got == static_cast<ssize_t>(sizeof failure)) {
        problem = "cannot start " + argv[0] + ": " + std::strerror(failure);
        if (child > 0) {
            ::waitpid(child, nullptr, 0);
        }
        child = -1;
        closeAll();
        closeFd(wakeFds[0]);
        closeFd(wakeFds[1]);
        return false;
    }
    pidFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    inputFd = in[1];
    {
        std::lock_guard<std::mutex> lock(mutex);
        out.fd = outPipe[0];
        err.fd = errPipe[0];
        outOpen = captureOut;
    }
    if (captureOut || captureErr) {
        reader = std::thread([this] { readUntilClosed(); });
    } else {
        closeFd(wakeFds[0]);
        closeFd(wakeFds[1]);
    }
    return true;
}

bool ChildProcess::startUntilLine(const std::vector<std::string>& argv, const std::string& ready,
                                  std::chrono::milliseconds timeout, const ChildOptions& options) {
    if (!start(argv, options)) return false;
    if (waitForLine(ready, timeout)) return true;
    const std::string seen = output();
    kill();
    problem = argv[0] + " did not print " + ready + " (its output: '" + seen + "')";
    return false;
}

void ChildProcess::append(Stream& stream, const char* data, std::size_t size) {
    std::vector<OutputLine> handled;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stream.text.append(data, size);
        const bool toHandler = stream.fromStderr && stderrHandler;
        for (std::size_t end; (end = stream.text.find('\n', stream.lineStart)) != std::string::npos;) {
            OutputLine line{Clock::now(), stream.fromStderr,
                            stream.text.substr(stream.lineStart, end - stream.lineStart)};
            stream.lineStart = end + 1;
            (toHandler ? handled : received).push_back(std::move(line));
        }
        if (toHandler) {
            stream.text.erase(0, stream.lineStart);
            stream.lineStart = 0;
        }
    }
    changed.notify_all();
    for (const auto& line : handled) stderrHandler(line);
}

void ChildProcess::endOf(Stream& stream) {
    bool handle = false;
    OutputLine last;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (stream.lineStart < stream.text.size()) {
            last = {Clock::now(), stream.fromStderr, stream.text.substr(stream.lineStart)};
            stream.lineStart = stream.text.size();
            handle = stream.fromStderr && stderrHandler;
            if (!handle) received.push_back(last);
        }
        closeFd(stream.fd);
        if (!stream.fromStderr) outOpen = false;
    }
    changed.notify_all();
    if (handle) stderrHandler(last);
}

void ChildProcess::readUntilClosed() {
    char chunk[4096];
    bool reapedAlready = false;
    while (out.fd >= 0 || err.fd >= 0) {
        pollfd fds[3] = {{out.fd, POLLIN, 0}, {err.fd, POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            reapedAlready = true;
        }
        if (fds[2].revents != 0) reapedAlready = true;
        Stream* streams[2] = {&out, &err};
        for (int i = 0; i < 2; ++i) {
            Stream& stream = *streams[i];
            if (stream.fd < 0) continue;
            if (reapedAlready) {
                // What the child wrote before its end is in the pipe; a
                // grandchild that keeps the pipe open is not waited for.
                ::fcntl(stream.fd, F_SETFL, ::fcntl(stream.fd, F_GETFL) | O_NONBLOCK);
            } else if (fds[i].revents == 0) {
                continue;
            }
            for (;;) {
                const ssize_t got = ::read(stream.fd, chunk, sizeof chunk);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) {
                    endOf(stream);
                    break;
                }
                append(stream, chunk, static_cast<std::size_t>(got));
                if (!reapedAlready) break;
            }
        }
    }
}

void ChildProcess::stopReader() {
    if (reader.joinable()) {
        const char wake = 1;
        if (::write(wakeFds[1], &wake, 1) < 0) {
            // The reader then ends when the pipes close.
        }
        reader.join();
    }
    closeFd(wakeFds[0]);
    closeFd(wakeFds[1]);
}

int ChildProcess::reaped(int status) {
    child = -1;
    closeFd(pidFd);
    closeFd(inputFd);
    stopReader();
    signalled = WIFSIGNALED(status);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void ChildProcess::signal(int number) const {
    if (child > 0) ::kill(child, number);
}

void ChildProcess::closeInput() { closeFd(inputFd); }

int ChildProcess::wait() {
    if (child <= 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return reaped(status);
}

int ChildProcess::waitFor(std::chrono::milliseconds timeout) {
    if (child <= 0) return -1;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return reaped(status);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return kStillRunning;
        // The pidfd is readable once the child has ended; without one, look again soon.
        pollfd ended{pidFd, POLLIN, 0};
        if (pidFd < 0 || ::poll(&ended, 1, static_cast<int>(left.count())) < 0)
            std::this_thread::sleep_for(std::min(left, std::chrono::milliseconds(10)));
    }
}

int ChildProcess::stop(int number, std::chrono::milliseconds grace) {
    closeInput();
    if (child <= 0) return -1;
    if (number != 0) signal(number);
    const int status = waitFor(grace);
    if (status != kStillRunning) return status;
    signal(SIGKILL);
    return wait();
}

void ChildProcess::kill() {
    if (child <= 0) return;
    signal(SIGKILL);
    wait();
}

std::string ChildProcess::output() const {
    std::lock_guard<std::mutex> lock(mutex);
    return out.text;
}

std::string ChildProcess::errorOutput() const {
    std::lock_guard<std::mutex> lock(mutex);
    return err.text;
}

std::vector<OutputLine> ChildProcess::lines() const {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

template <typename Predicate>
bool ChildProcess::waitUntil(std::chrono::milliseconds timeout, Predicate found) const {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait_for(lock, timeout, [&] { return found() || !outOpen; });
    return found();
}

bool ChildProcess::waitForLine(const std::string& text, std::chrono::milliseconds timeout) const {
    return waitUntil(timeout, [&] {
        return std::any_of(received.begin(), received.end(),
                           [&](const OutputLine& line) { return !line.fromStderr && line.text == text; });
    });
}

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) const {
    return waitUntil(timeout, [&] { return out.text.find(text) != std::string::npos; });
}

std::string ChildProcess::readLine(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    auto complete = [&] { return out.text.find('\n', consumed) != std::string::npos; };
    changed.wait_for(lock, timeout, [&] { return complete() || !outOpen; });
    const std::size_t newline = out.text.find('\n', consumed);
    if (newline == std::string::npos) return "";
    std::string line = out.text.substr(consumed, newline - consumed);
    consumed = newline + 1;
    return line;
}

}  // namespace tevratest
