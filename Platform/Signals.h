#pragma once
// The terminate and interrupt signals end the game the orderly way, with its
// settings and bindings written. The handler only raises a flag: the window
// system reads it as a request to close the main window, and the script host
// as the end of any script step that is still running. A second signal ends
// the process at once, for a game that cannot get that far.

// Installs the handlers for SIGTERM and SIGINT in place of whatever was
// there (the window system leaves handlers it finds in place alone), except
// for a signal the process was started to ignore.
void InstallTerminationHandlers();

// True once a terminate or interrupt signal has arrived.
bool TerminationRequested();

// Forgets a request that has been seen to (tests that signal themselves).
void ClearTerminationRequest();
