#pragma once

// What every executable of the program does first, before anything else can open a descriptor or
// hold the password: the standard descriptors held, no core dump, the program named to Qt.
void startProcess();
