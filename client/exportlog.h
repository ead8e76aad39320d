#pragma once

#include <QLoggingCategory>

// Why a recipients file could not be saved; never what it would have held.
Q_DECLARE_LOGGING_CATEGORY(lcExport)
