// The window's executable, which the front program veltrano-helper runs in its place once the
// command line asks for the window.
#include "client/processstart.h"
#include "settings/settingslog.h"
#include "window/openwindow.h"

int main(int argc, char** argv) {
    startProcess();
    logSettingsStore();
    return openWindow(argc, argv);
}
