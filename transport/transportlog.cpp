/*
 * Defines lcTransport, whose messages Qt's logging rules can enable or mute by this name.
 */
#include "transport/transportlog.h"

Q_LOGGING_CATEGORY(lcTransport, "veltrano.transport")
