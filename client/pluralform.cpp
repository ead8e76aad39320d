/*
 * Narrows a count to an int that picks the same plural form.
 */
#include "client/pluralform.h"

#include <limits>

int pluralFormCount(qint64 count) {
    if (count <= std::numeric_limits<int>::max())
        return int(count);
    // For 4294967297 this gives 100 + 97 = 197.
    return 100 + int(count % 100);
}
