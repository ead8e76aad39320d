#include "client/displaytext.h"

QString textForDisplay(QByteArrayView utf8, qsizetype maxLength) {
    // A character takes at most four bytes, and an invalid byte decodes to one character, so
    // this start holds more than maxLength units whenever the whole text does.
    const qsizetype enoughBytes = 4 * (maxLength + 1);
    QString text = QString::fromUtf8(utf8.first(std::min(utf8.size(), enoughBytes)));
    if (text.size() <= maxLength)
        return text;
    qsizetype cut = maxLength;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    text.truncate(cut);
    return text + QChar(0x2026);
}
