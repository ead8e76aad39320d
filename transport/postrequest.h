#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Posts a form body and waits, handling window events, until the reply is in. Returns the response
// body whatever its HTTP status; on a failed transfer "" when quiet, else
// "ALERT=<description> (<code>)"; "Timeout" when nothing ended the request and nothing arrived for
// timeout + 2 s. A body over 1 GiB is a failed transfer, found while it arrives.
// Serves one request at a time: called while another waits, it starts nothing and returns "".
QByteArray PostRequest(const QString& url, const QByteArray& body, int timeout, bool quiet);
// The same with another bound on the reply body, in bytes.
QByteArray PostRequest(const QString& url, const QByteArray& body, int timeout, bool quiet,
                       qint64 replyLimit);

// Told what has arrived of the reply body while it arrives: received bytes so far, of total (-1
// when the reply did not announce its length).
using RequestProgressListener = std::function<void(qint64 received, qint64 total)>;
// The same as the first, telling `onProgress` as the reply arrives.
QByteArray PostRequest(const QString& url, const QByteArray& body, int timeout, bool quiet,
                       const RequestProgressListener& onProgress);

// Whether a PostRequest is waiting right now.
bool requestPending();

// Whether an abort leaves a warning with what had arrived and after how long: a cancel, a deadline
// or a closed window does; an interrupt that ends the program by its signal prints nothing.
enum class AbortLogging { Logged, Unlogged };

// Ends the waiting PostRequest, if any, as a failed transfer; it then returns promptly.
void abortPendingRequest(AbortLogging logging = AbortLogging::Logged);
