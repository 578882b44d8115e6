#include "Interrupt.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "PartialFiles.h"

namespace tevracam {
namespace {

volatile std::sig_atomic_t firstSignal = 0;
int wakePipe[2] = {-1, -1};

void say(const char* text) {
    const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
    (void)written;
}

[[noreturn]] void endNow(int signalNumber) {
    removePartialFiles();
    say(signalNumber == SIGTERM ? "tevracam: terminated\n" : "tevracam: interrupted\n");
    _exit(128 + signalNumber);
}

extern "C" void onSignal(int signalNumber);

// The Ctrl-C handler a command installed for its orderly stop; null while
// ours is in place.
void (*orderlyStop())(int) {
    struct sigaction current {};
    if (sigaction(SIGINT, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0) return nullptr;
    if (current.sa_handler == onSignal || current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN)
        return nullptr;
    return current.sa_handler;
}

extern "C" void onSignal(int signalNumber) {
    // SIGTERM takes the command's own way out, as Ctrl-C would.
    if (auto* stop = orderlyStop()) {
        stop(SIGINT);
        return;
    }
    if (firstSignal != 0) endNow(signalNumber);
    firstSignal = signalNumber;
    const char byte = 1;
    const ssize_t written = write(wakePipe[1], &byte, 1);
    (void)written;
}

// Waits for the first signal, then for the grace period.
void watch() {
    char byte = 0;
    for (;;) {
        const ssize_t got = read(wakePipe[0], &byte, 1);
        if (got == 1) break;
        if (got < 0 && errno != EINTR) return;
    }
    pollfd none{-1, 0, 0};
    poll(&none, 0, kGraceMilliseconds);
    endNow(firstSignal);
}

}  // namespace

void installInterruptHandling() {
    if (pipe(wakePipe) != 0) return;  // the default dispositions stay
    std::thread(watch).detach();
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int exitCodeAfter(int exitCode) {
    const int signalNumber = firstSignal;
    return signalNumber != 0 ? 128 + signalNumber : exitCode;
}

}  // namespace tevracam
