#pragma once

// Names the program to Qt: application and organisation, and the version. Needs no application
// object, so the command line can use it first. The window adds its desktop file name.
void setApplicationIdentity();
