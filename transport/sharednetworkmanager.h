#pragma once

#include <QNetworkAccessManager>

// The one network manager of the process, made on first use and never destroyed: Qt's manager
// waits up to 5 s in its destructor for its network thread, so it outlives every request, and at
// exit nothing waits for that thread.
//
// It reads every connection through a socket buffer of 64 KiB. Without a proxy Qt reads plain
// HTTP straight from the system's socket, and then parses whatever keeps arriving in one go: a
// chunk announcing 2^63 bytes, or an endless head, holds its network thread, and everything the
// service sends lands in Qt's memory before the program sees any of it. Through the buffer Qt
// takes at most 64 KiB at a time, hands it on, and hears an abort in between.
QNetworkAccessManager& sharedNetworkManager();
