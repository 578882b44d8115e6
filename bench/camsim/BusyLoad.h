#pragma once

// A loaded machine for a benchmark: 2 x nproc child processes that spin until
// the BusyLoad ends (SIGKILL, then reaped), so that the measurement meets the
// scheduling delays of a host that is busy with other work.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace benchloss {

class BusyLoad {
public:
    // `processes` 0: none (an unloaded run).
    explicit BusyLoad(unsigned processes) {
        for (unsigned i = 0; i < processes; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                volatile unsigned long spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) children.push_back(pid);
        }
    }
    ~BusyLoad() {
        for (pid_t pid : children) ::kill(pid, SIGKILL);
        for (pid_t pid : children) ::waitpid(pid, nullptr, 0);
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

    static unsigned loadedCount() {
        const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
        return processors > 0 ? static_cast<unsigned>(2 * processors) : 2u;
    }

private:
    std::vector<pid_t> children;
};

}  // namespace benchloss
