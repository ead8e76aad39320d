// Any bytes as a successful mailing-list reply: the mailing table read from it.

#include "service/leadingnumber.h"
#include "service/mailingtable.h"
#include "service/replylines.h"
#include "tests/fuzz/fuzzcheck.h"

#include <algorithm>
#include <cstdint>

using namespace VeltranoService;

namespace {

// The code is the line up to its first bar, the name what follows up to the next bar.
void checkEntry(QByteArrayView line, QByteArrayView code, QByteArrayView name) {
    FUZZ_CHECK(!code.contains('|') && !name.contains('|'));
    FUZZ_CHECK(line.startsWith(code));
    if (line.size() == code.size()) {
        FUZZ_CHECK(name.isEmpty());
        return;
    }
    FUZZ_CHECK(line[code.size()] == '|');
    const QByteArrayView rest = line.sliced(code.size() + 1);
    FUZZ_CHECK(rest.startsWith(name));
    FUZZ_CHECK(rest.size() == name.size() || rest[name.size()] == '|');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const MailingTable table = parseMailingTable(reply);

    const ReplyLines lines(reply);
    const qint64 announced = roundHalfEven(leadingNumberValue(lines.line(2)));
    if (announced < 0) {
        FUZZ_CHECK(table.slotCount() == 0);
        return 0;
    }
    FUZZ_CHECK(table.slotCount() > 0);
    FUZZ_CHECK(table.code(0).isEmpty() && table.name(0).isEmpty());

    // Every announced mailing up to the table's limit or the lines carried gets its slot, and a
    // huge count never makes the table larger than the reply could fill.
    const qsizetype count = table.mailingCount();
    const qsizetype entryLines = std::max<qsizetype>(lines.count() - 2, 0);
    FUZZ_CHECK(count <= announced);
    FUZZ_CHECK(count >= std::min<qint64>(announced, std::max(kHonouredMailingCount, entryLines)));
    FUZZ_CHECK(table.slotCount() <= std::max<qsizetype>(32767, lines.count() + 1));

    for (qsizetype k = 1; k <= count; ++k)
        checkEntry(lines.line(k + 2), table.code(k), table.name(k));
    return 0;
}
