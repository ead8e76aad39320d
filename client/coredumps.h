#pragma once

// Asks the system to write no core dump of this process: its memory holds the user's password, as a
// password manager's does. The first thing main() does; a failure is ignored.
void refuseCoreDumps();
