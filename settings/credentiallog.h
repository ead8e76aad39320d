#pragma once

#include <QLoggingCategory>

// Why the keyring did not keep, give or forget the password; never the password itself.
Q_DECLARE_LOGGING_CATEGORY(lcCredentials)
