#pragma once

#include <QtGlobal>

// What a face does around each request of the client: shows the wait as it shows things, and
// knows whether the user ended it.
class RequestWatch {
public:
    virtual ~RequestWatch() = default;

    // Asked before a request starts and after it ends: the user has ended the flow (closed the
    // window, pressed Escape or Ctrl+C). A request is then not started, and its reply not used.
    virtual bool cancelled() const = 0;
    virtual void requestStarts() = 0;
    // received bytes of the reply body so far, of total (-1 when not announced).
    virtual void requestProgress(qint64 received, qint64 total) = 0;
    virtual void requestEnds() = 0;
};
