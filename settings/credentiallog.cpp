/*
 * Defines the logging category that credential store messages are written under.
 */
#include "settings/credentiallog.h"

Q_LOGGING_CATEGORY(lcCredentials, "veltrano.credentials")
