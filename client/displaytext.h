#pragma once

#include <QByteArrayView>
#include <QString>

// Texts from the service are shown, never interpreted, and only so much of them as a person can
// read: a mailing name in the list shows its first 200 characters, a service message its first
// 1,000, each followed by "…" when there is more. The data itself stays whole.
inline constexpr qsizetype kShownNameLength = 200;
inline constexpr qsizetype kShownMessageLength = 1000;

// The UTF-8 text decoded, cut after maxLength UTF-16 units (never inside a surrogate pair) with
// "…" appended when longer. Decodes only the start of a long text.
QString textForDisplay(QByteArrayView utf8, qsizetype maxLength);
