#pragma once

// What a process holds, read from /proc: resident memory, open file
// descriptors and threads. The soak compares them after the first minute and
// at the end.

#include <sys/types.h>

#include <string>

namespace tevratest {

struct ProcessFigures {
    long residentKiB = -1;
    int descriptors = -1;
    int threads = -1;
    bool valid() const { return residentKiB >= 0 && descriptors >= 0 && threads >= 0; }
};

ProcessFigures processFigures(pid_t pid);

// The figures a process comes back to between frames: the fewest descriptors
// and threads of `samples` readings 50 ms apart (a frame file being written
// holds a descriptor for a moment, a worker may be starting), the last
// resident memory. Invalid when any reading is.
ProcessFigures steadyFigures(pid_t pid, int samples = 10);

// "12.3 MiB, 14 descriptors, 7 threads".
std::string figuresText(const ProcessFigures& figures);

}  // namespace tevratest
