#pragma once

// The window reads the remembered password from the Secret Service at start, forgets it when a
// sign-in has the box unticked, and keeps its settings under the home folders. A bench that runs
// the window calls this first: it says why and returns false unless it runs inside bench/run.sh's
// private keyring and private home, so that it never touches the user's own.
bool runsInPrivateSession(const char* program);
