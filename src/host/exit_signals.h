// Endings by signal, turned into a close that the main loop handles like any other.
#pragma once

namespace qx {

// Catches SIGTERM, SIGINT, SIGHUP (the terminal closed) and SIGQUIT: each
// only records its number, so the program ends through its own shut-down
// (and saves) on the next poll of the window. A modal message box that is
// open at the time is ended too (EndMessageBoxForSignal), since its own
// loop would otherwise hold the ending back until someone clicks it.
// SIGXFSZ is ignored: a file-size limit then fails the write with EFBIG,
// which the writer reports, instead of killing the process mid-save.
// SIGPIPE is ignored: a peer that closes its end (an X server turning a
// connection away while it restarts, a second start, a --feed reader)
// fails that write with EPIPE instead of ending the tuner unsaved.
// Also keeps SDL from installing handlers of its own. Call once, before
// SDL is initialised.
void InstallExitSignals();

// Ignores SIGXFSZ alone, for every mode that writes a file or stdout: a
// write past a file-size limit then fails with EFBIG, which the writer
// says in one line (and removes its temporary), instead of the process
// dying silently with a cut file. Call first thing in main.
void IgnoreFileSizeSignal();

// The first ending signal caught (0: none yet). Async-signal-safe.
int ExitSignal();

}  // namespace qx
