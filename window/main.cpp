// The window's executable, which the front program veltrano-helper runs in its place once the
// command line asks for the window.
#include "client/coredumps.h"
#include "client/identity.h"
#include "client/settingslog.h"
#include "client/standardstreams.h"
#include "window/openwindow.h"

int main(int argc, char** argv) {
    holdClosedStandardDescriptors();
    refuseCoreDumps();
    setApplicationIdentity();
    logSettingsStore();
    return openWindow(argc, argv);
}
