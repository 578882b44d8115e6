#pragma once

// Ctrl-C (SIGINT) and SIGTERM end tevracam within a second in every state,
// also where the shell started it with those signals ignored (a background
// job of a script) and while a camera call does not return.
//
// Commands with an orderly stop of their own (grab's loop, view) install
// their Ctrl-C handlers once they run, and those take over; a SIGTERM then
// goes to that handler too. Until then, and in the other commands, the first
// signal gives the command kGraceMilliseconds to end by itself; after that,
// or at a second signal, the process ends at once with 128 + the signal's
// number, after removing the temporary files of writes in progress. The
// camera's network connection ends with the process; a camera that keeps its
// control for the host until a heartbeat times out is free again then.

namespace tevracam {

constexpr int kGraceMilliseconds = 500;

// Installs the handlers and the thread that ends the process. Called once,
// first thing in main.
void installInterruptHandling();

// `exitCode`, or 128 + the signal's number when one of the signals above came
// while the command ran and it ended within the grace period.
int exitCodeAfter(int exitCode);

}  // namespace tevracam
