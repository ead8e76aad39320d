// Any bytes as the reply of a failed request: the status tests and the choice of what the user is
// told.

#include "service/leadingnumber.h"
#include "service/protocol.h"
#include "service/replylines.h"
#include "tests/fuzz/fuzzcheck.h"

#include <cstdint>

using namespace VeltranoService;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const QByteArrayView reply(data, static_cast<qsizetype>(size));
    const ReplyLines lines(reply);
    const QByteArrayView status = replyStatus(reply);
    FUZZ_CHECK(status == trimSpaces(lines.line(1)));
    FUZZ_CHECK(isSuccessStatus(status) == (status == "00"));

    const QByteArray cleanedStatus = cleanedReplyStatus(reply);
    FUZZ_CHECK(cleanedStatus == cleanedLine(lines.line(1)));
    // Cleaning only takes characters away, so a success stays one.
    if (isSuccessStatus(status))
        FUZZ_CHECK(isSuccessStatus(cleanedStatus));

    const std::optional<QByteArray> message = serverErrorText(reply);
    FUZZ_CHECK(message.has_value() == !isSuccessStatus(status));
    if (!message)
        return 0;
    if (leadingNumberValue(status) <= 0) {
        FUZZ_CHECK(*message == kGenericFailureText);
    } else if (lines.count() >= 2) {
        FUZZ_CHECK(*message == trimSpaces(lines.line(2)));
    } else {
        FUZZ_CHECK(*message == status);
    }
    // The user never sees an empty box, unless the service itself sent an empty message.
    if (message->isEmpty())
        FUZZ_CHECK(lines.count() >= 2 && trimSpaces(lines.line(2)).isEmpty());
    return 0;
}
