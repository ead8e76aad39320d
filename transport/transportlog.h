#pragma once

#include <QLoggingCategory>

// The real cause of a failed transfer, which the window shows only as a generic text. Never the
// request or reply body: the request carries the password.
Q_DECLARE_LOGGING_CATEGORY(lcTransport)
