#include "SpawnedProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace tevratest {

SpawnedProcess::~SpawnedProcess() { kill(); }

bool SpawnedProcess::start(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    problem.clear();
    {
        std::lock_guard<std::mutex> lock(mutex);
        received.clear();
    }
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // Ours, less what `environment` sets anew (the first of two entries would win).
    auto setAnew = [&](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        return std::any_of(environment.begin(), environment.end(),
                           [&](const std::string& given) { return given.compare(0, name.size(), name) == 0; });
    };
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!setAnew(*entry)) entries.emplace_back(*entry);
    }
    entries.insert(entries.end(), environment.begin(), environment.end());
    std::vector<char*> env;
    for (auto& entry : entries) env.push_back(entry.data());
    env.push_back(nullptr);

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        problem = std::string("pipe: ") + std::strerror(errno);
        for (int fd : {out[0], out[1], err[0], err[1]}) {
            if (fd >= 0) ::close(fd);
        }
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    const int result = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (result != 0) {
        problem = "cannot start " + argv[0] + ": " + std::strerror(result);
        child = -1;
        ::close(out[0]);
        ::close(err[0]);
        return false;
    }
    outReader = std::thread([this, fd = out[0]] { read(fd, false); });
    errReader = std::thread([this, fd = err[0]] { read(fd, true); });
    return true;
}

void SpawnedProcess::read(int fd, bool fromStderr) {
    std::string pending;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            deliver({Clock::now(), fromStderr, pending.substr(0, end)});
        }
    }
    if (!pending.empty()) deliver({Clock::now(), fromStderr, pending});
    ::close(fd);
}

void SpawnedProcess::deliver(OutputLine line) {
    if (line.fromStderr && stderrHandler) {
        stderrHandler(line);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    received.push_back(std::move(line));
    arrived.notify_all();
}

void SpawnedProcess::joinReaders() {
    if (outReader.joinable()) outReader.join();
    if (errReader.joinable()) errReader.join();
}

void SpawnedProcess::signal(int number) {
    if (child > 0) ::kill(child, number);
}

int SpawnedProcess::wait() {
    if (child <= 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    child = -1;
    joinReaders();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void SpawnedProcess::kill() {
    if (child <= 0) return;
    ::kill(child, SIGKILL);
    wait();
}

std::vector<OutputLine> SpawnedProcess::lines() const {
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

bool SpawnedProcess::waitForLine(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex);
    return arrived.wait_for(lock, timeout, [&] {
        return std::any_of(received.begin(), received.end(),
                           [&](const OutputLine& line) { return !line.fromStderr && line.text == text; });
    });
}

}  // namespace tevratest
