#pragma once

// Names the program to Qt: application and organisation, the version, and the desktop file
// (com.veltrano.Helper), which is the Wayland app id and lets the desktop match the window to its
// menu entry and icon. Needs no application object, so the command line can use it first.
void setApplicationIdentity();
