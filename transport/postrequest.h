#pragma once

#include <QByteArray>
#include <QString>

// Posts a form body and waits, handling window events, until the reply is in. Returns the response
// body whatever its HTTP status; on a failed transfer "" when quiet, else
// "ALERT=<description> (<code>)"; "Timeout" when nothing ended the request and nothing arrived for
// timeout + 2 s. A body over 1 GiB is a failed transfer, found while it arrives.
// Serves one request at a time: called while another waits, it starts nothing and returns "".
QByteArray PostRequest(const QString& url, const QByteArray& body, int timeout, bool quiet);
// The same with another bound on the reply body, in bytes.
QByteArray PostRequest(const QString& url, const QByteArray& body, int timeout, bool quiet,
                       qint64 replyLimit);

// Whether a PostRequest is waiting right now.
bool requestPending();

// Ends the waiting PostRequest, if any, as a failed transfer; it then returns promptly.
void abortPendingRequest();
