// Any bytes as a recipient reply: the export text, the count read back from it and the file body.

#include "service/leadingnumber.h"
#include "service/protocol.h"
#include "service/recipientexport.h"
#include "service/replylines.h"
#include "tests/fuzz/fuzzcheck.h"

#include <QList>

#include <algorithm>
#include <cstdint>

using namespace VeltranoService;

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Recipient lines are the reply's lines from the third on, cleaned, one per CR LF line.
QByteArray expectedFileBody(QByteArrayView reply) {
    const QList<QByteArray> lines = reply.toByteArray().split('\r');
    QByteArray body;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        if (i > 2)
            body += "\r\n";
        body += cleanedLine(lines[i]);
    }
    return body;
}

qint64 expectedCount(QByteArrayView reply) {
    const qint64 announced =
        roundHalfEven(leadingNumberValue(cleanedLine(ReplyLines(reply).line(2))));
    return std::clamp<qint64>(announced, 0, kMaxRecipientCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const QByteArrayView input(data, static_cast<qsizetype>(size));

    // Reading back a text that is no export text at all must not go wrong either.
    savedRecipientCount(input);
    FUZZ_CHECK(exportFileBody(input) == input.sliced(std::min<qsizetype>(10, input.size())));

    const QByteArray text = recipientExportText(input);
    if (!isSuccessStatus(cleanedReplyStatus(input))) {
        FUZZ_CHECK(text.isEmpty());
        return 0;
    }
    FUZZ_CHECK(text.size() >= 10);
    FUZZ_CHECK(std::all_of(text.begin(), text.begin() + 10, isDigit));
    const qint64 count = savedRecipientCount(text);
    FUZZ_CHECK(count == text.first(10).toLongLong());
    FUZZ_CHECK(count == expectedCount(input));
    FUZZ_CHECK(exportFileBody(text) == expectedFileBody(input));
    return 0;
}
