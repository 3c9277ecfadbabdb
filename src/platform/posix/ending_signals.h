// The signals that end a program from outside: SIGTERM (the desktop session ends, or `kill`),
// SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal went away). They are turned into a byte
// on a pipe, so that the event loop can run the program's ending step instead of the process
// simply dying.
#pragma once

namespace tarvik {

// Installs the handlers and returns the pipe's read end (readable once one of the signals came),
// or -1 when no pipe could be made. Also ignores SIGPIPE (a display connection that broke is a
// failed write, not the end of the process) and SIGXFSZ (a file too large for the limit is a
// failed write). Call once, before any other thread starts.
int InstallEndingSignals();

// Reads what the handlers wrote; the signal that came first, or 0.
int TakeEndingSignal(int fd);

}  // namespace tarvik
