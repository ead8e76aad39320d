#pragma once

#include <QString>

// Why a file could not be saved, as a person reads it: the program's own reasons (marked for the
// translators in the context "ExportFile") in the user's language; a reason the system gave stays
// as the system worded it. The logs keep the untranslated reason.
QString shownReason(const QString& reason);
