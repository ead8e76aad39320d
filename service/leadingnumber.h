#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace VeltranoService {

// The number a text begins with, read the way the service's count and status lines have always
// been read: spaces, tabs and LFs are skipped anywhere, even inside the number; then a sign,
// digits, a decimal point and an exponent (E or D), or an "&H" hexadecimal / "&O" octal whole
// number. A text that does not begin with a number gives 0; a value beyond the double range
// gives an infinity.
double leadingNumberValue(QByteArrayView text);

// Nearest whole number, an exact half going to the even neighbour. NaN gives 0 and values
// outside the 64-bit range give the nearest 64-bit limit.
qint64 roundHalfEven(double value);

} // namespace VeltranoService
