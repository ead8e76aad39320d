/*
 * Runs the program's first steps in the order the header requires.
 */
#include "client/processstart.h"

#include "client/coredumps.h"
#include "client/identity.h"
#include "client/standardstreams.h"

void startProcess() {
    holdClosedStandardDescriptors();
    refuseCoreDumps();
    setApplicationIdentity();
}
