#pragma once

// The keyring a test may write to is the one in the private D-Bus session that
// scripts/with-secret-service.sh starts; it names that session's bus in this variable. Any other
// session bus is the user's own, whose keyring holds the user's passwords.
inline constexpr char kPrivateBusMarker[] = "VELTRANO_PRIVATE_KEYRING";

// Whether the session bus of this process is that private one. A marker left over from another
// session names another bus, so it does not count.
bool onPrivateKeyringBus();
