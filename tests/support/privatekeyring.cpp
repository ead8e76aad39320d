/*
 * True only when the marker and the session bus address are both set, non-empty and equal.
 */
#include "tests/support/privatekeyring.h"

#include <cstdlib>
#include <cstring>

bool onPrivateKeyringBus() {
    const char* marker = std::getenv(kPrivateBusMarker);
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return marker != nullptr && bus != nullptr && *bus != '\0' && std::strcmp(marker, bus) == 0;
}
