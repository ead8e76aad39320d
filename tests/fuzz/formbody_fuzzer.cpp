// Any user name, password and mailing code: the form bodies built from them must carry each value
// intact in its own field.

#include "service/protocol.h"
#include "tests/fuzz/fuzzcheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QList>

#include <cstdint>
#include <optional>
#include <string>

using namespace VeltranoService;

namespace {

// The characters a form value may carry unencoded; everything else must come as %XX, or as '+' for
// a space.
bool isUnreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Accepts hex digits in either case and returns -1 for anything else, which formDecoded treats as
// an invalid escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Decodes a form value as a server does; nothing when it holds anything a form value may not.
std::optional<QByteArray> formDecoded(QByteArrayView encoded) {
    // Any other byte, such as a raw space, '&', '=' or '%' with fewer than two hex digits after
    // it, fails the whole value. So "a%41+b" decodes to "aA b", while "a%4" or "a&b" gives
    // nothing.
    QByteArray decoded;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (isUnreserved(c)) {
            decoded += c;
        } else if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < encoded.size() && hexValue(encoded[i + 1]) >= 0 &&
                   hexValue(encoded[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(encoded[i + 1]) * 16 + hexValue(encoded[i + 2]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return decoded;
}

// The body's fields in order, each split at its first "=".
QList<std::pair<QByteArray, QByteArray>> fieldsOf(const QByteArray& body,
                                                  qsizetype expectedFields) {
    // With n fields there must be n-1 '&' and n '='. A separator inside a value shifts these
    // counts, so a value that was not fully encoded is caught before splitting.
    FUZZ_CHECK(body.count('&') == expectedFields - 1);
    FUZZ_CHECK(body.count('=') == expectedFields);
    QList<std::pair<QByteArray, QByteArray>> fields;
    for (const QByteArray& field : body.split('&')) {
        const qsizetype equals = field.indexOf('=');
        // Each field needs a non-empty name before its '='.
        FUZZ_CHECK(equals > 0);
        fields.append({field.first(equals), field.sliced(equals + 1)});
    }
    return fields;
}

void checkField(const std::pair<QByteArray, QByteArray>& field, const char* name,
                const QByteArray& value) {
    FUZZ_CHECK(field.first == name);
    FUZZ_CHECK(formDecoded(field.second) == value);
}

} // namespace

// libFuzzer calls this once per input. Three strings and a list choice are taken from it in a
// fixed order; return 0 keeps the input in the corpus.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const auto nextValue = [&input] {
        return QByteArray::fromStdString(input.ConsumeRandomLengthString());
    };
    const QByteArray user = nextValue();
    const QByteArray password = nextValue();
    const QByteArray code = nextValue();
    const RecipientList list =
        input.ConsumeBool() ? RecipientList::WhoClicked : RecipientList::WhoRead;

    // Each value must survive formEncoded and formDecoded byte for byte, including an empty one.
    for (const QByteArray& value : {user, password, code})
        FUZZ_CHECK(formDecoded(formEncoded(value)) == value);

    const auto login = fieldsOf(listMailingsBody(user, password), 2);
    checkField(login[0], "l", user);
    checkField(login[1], "p", password);

    const auto recipients = fieldsOf(mailingRecipientsBody(user, password, code, list), 4);
    checkField(recipients[0], "l", user);
    checkField(recipients[1], "p", password);
    // The mailing code is expected without its line feeds, since the recipients body carries it
    // that way.
    checkField(recipients[2], "m", QByteArray(code).replace('\n', QByteArrayView()));
    // The list choice travels as "1" for WhoClicked and "0" for WhoRead.
    checkField(recipients[3], "t", list == RecipientList::WhoClicked ? "1" : "0");
    return 0;
}
