#pragma once

// The one way the tests, the benchmarks and the soak run another program: a
// child started from argv with our environment changed as asked and a working
// directory, its stdout and stderr read by a thread of ours as they come, so
// that the caller can wait (with a bound) for a line or a text, signal it,
// wait for its end with a bound, and reap it. The destructor kills and reaps
// a child still running: none is left behind, none stays a zombie. Every
// descriptor we open is close-on-exec, so a child holds only its own.
//
// A child inherits this process's network namespace: start one that may
// discover cameras only inside a loopback-only one (LoopbackNamespace.h).

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tevratest {

using Clock = std::chrono::steady_clock;

struct OutputLine {
    Clock::time_point at;  // when it was read
    bool fromStderr = false;
    std::string text;  // without its newline
};

enum class Input { Inherit, Null, Pipe };
enum class Output { Inherit, Discard, Capture };

struct ChildOptions {
    // "NAME=value" sets NAME over our environment; a bare "NAME" removes it.
    std::vector<std::string> environment;
    std::string workingDirectory;  // ours when empty
    Input input = Input::Inherit;
    Output out = Output::Capture;
    Output err = Output::Inherit;
    // stdin, stdout and stderr on one new pseudo-terminal that is the child's
    // controlling terminal (a session of its own); what it writes there is read
    // as its stdout. Replaces input, out and err.
    bool terminal = false;
    // SIGTERM to the child when the thread that started it ends (so a server
    // goes with a test that is killed).
    bool endWithParent = false;
};

// The path of this program, to run it again as a second process.
std::string ownExecutable();

// Options that change only the environment and stdin.
inline ChildOptions withEnvironment(std::vector<std::string> environment, Input input = Input::Inherit) {
    ChildOptions options;
    options.environment = std::move(environment);
    options.input = input;
    return options;
}

// Options that read stderr as well as stdout, with `environment`.
inline ChildOptions capturingBoth(std::vector<std::string> environment = {}) {
    ChildOptions options = withEnvironment(std::move(environment));
    options.err = Output::Capture;
    return options;
}

class ChildProcess {
public:
    // waitFor's answer while the child still runs.
    static constexpr int kStillRunning = -1000;

    ChildProcess() = default;
    ~ChildProcess();  // SIGKILL and reap, if still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Lines of stderr go to `handler`, on the reader's thread, instead of being
    // kept (a run of weeks would otherwise keep every one). Set before start.
    void onStderrLine(std::function<void(const OutputLine&)> handler) { stderrHandler = std::move(handler); }

    // Starts `argv` (argv[0] looked up in PATH when it has no slash). False,
    // with the reason in error(), when it cannot start or cannot be executed.
    bool start(const std::vector<std::string>& argv, const ChildOptions& options = {});
    // start(), then waits up to `timeout` for the stdout line `ready`. False,
    // the child killed and what it printed in error(), when none comes.
    bool startUntilLine(const std::vector<std::string>& argv, const std::string& ready,
                        std::chrono::milliseconds timeout, const ChildOptions& options = {});
    pid_t pid() const { return child; }
    bool running() const { return child > 0; }  // started and not yet reaped
    void signal(int number) const;
    // Closes its stdin (Input::Pipe): it reads the end.
    void closeInput();
    // Closes its stdin and waits for its end: wait()'s answer.
    int finish() {
        closeInput();
        return wait();
    }

    // Waits for the end; its exit status, 128 + signal for a signal, -1 when
    // none was started.
    int wait();
    // The same within `timeout`, else kStillRunning.
    int waitFor(std::chrono::milliseconds timeout);
    // Closes its stdin, sends `number` (none when 0), waits up to `grace`,
    // then SIGKILL; reaps it and returns its exit status.
    int stop(int number, std::chrono::milliseconds grace);
    // SIGKILL, then reaps it.
    void kill();
    // Whether the last child reaped was ended by a signal.
    bool endedBySignal() const { return signalled; }

    // Everything it wrote so far to stdout (or the terminal), and to stderr.
    std::string output() const;
    std::string errorOutput() const;
    // Every captured line so far, in the order read (stderr's only without a handler).
    std::vector<OutputLine> lines() const;
    // Whether stdout has a line equal to `text`, or contains `text`, within
    // `timeout`; false as soon as stdout has closed without it.
    bool waitForLine(const std::string& text, std::chrono::milliseconds timeout) const;
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout) const;
    // The next whole stdout line not yet returned, without its newline; "" at
    // its end or after `timeout`.
    std::string readLine(std::chrono::milliseconds timeout);

    const std::string& error() const { return problem; }

private:
    struct Stream {
        int fd = -1;
        bool fromStderr = false;
        std::string text;           // all read (stderr's only without a handler)
        std::size_t lineStart = 0;  // where the line being read begins
    };

    void readUntilClosed();
    void append(Stream& stream, const char* data, std::size_t size);
    void endOf(Stream& stream);
    int reaped(int status);
    void stopReader();
    template <typename Predicate>
    bool waitUntil(std::chrono::milliseconds timeout, Predicate found) const;

    pid_t child = -1;
    int pidFd = -1;
    int inputFd = -1;
    int wakeFds[2] = {-1, -1};  // tells the reader that the child was reaped
    bool signalled = false;
    std::string problem;
    std::function<void(const OutputLine&)> stderrHandler;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Stream out;
    Stream err{-1, true, {}, 0};
    std::vector<OutputLine> received;
    std::size_t consumed = 0;  // readLine's place in out.text
    bool outOpen = false;
    std::thread reader;
};

}  // namespace tevratest
