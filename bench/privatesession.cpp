/*
 * Lets a bench run only inside bench/run.sh's private session, with the private keyring and with
 * HOME and the three XDG folders in run.sh's home. Otherwise it prints the first check that failed
 * and returns false.
 */
#include "bench/privatesession.h"

#include "tests/support/privatekeyring.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>

namespace {

// bench/run.sh names the home it made here; every folder the window keeps things in lies in it.
bool isPrivateHome() {
    const QByteArray home = qgetenv("VELTRANO_BENCH_HOME");
    if (home.isEmpty() || qgetenv("HOME") != home)
        return false;
    for (const char* folder : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        // The added slash keeps a sibling out: with home /tmp/b, /tmp/b/config passes but
        // /tmp/bx/config does not. An unset folder reads as empty and fails too.
        if (!qgetenv(folder).startsWith(home + '/'))
            return false;
    }
    return true;
}

} // namespace

bool runsInPrivateSession(const char* program) {
    const char* refusal = !onPrivateKeyringBus() ? "the keyring is not the private one"
                          : !isPrivateHome()  ? "the home folders are not the private ones"
                                              : nullptr;
    if (refusal)
        std::fprintf(stderr,
                     "%s: not run, since %s: it could change the user's own remembered password "
                     "or settings. Run it through bench/run.sh.\n",
                     program, refusal);
    return !refusal;
}
