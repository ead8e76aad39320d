/*
 * Defines the export logging category that the header declares, named veltrano.export.
 */
#include "client/exportlog.h"

Q_LOGGING_CATEGORY(lcExport, "veltrano.export")
