#pragma once

#include <QByteArray>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

// Makes room for `size` bytes in `buffer`, an empty buffer about to be filled from the front: a
// recipient list as it arrives, or the export made of it. Where the system offers huge pages for
// it, each first touch of 2 MB costs one page fault instead of 512; on virtual machines a fault
// costs microseconds, which adds up to a tenth of a second for a list of 30 MB.
// Reserve for all the buffer will ever hold: the advice splits the block's mapping, which the
// system then cannot remap, so growing it later copies it whole onto 4 KB pages.
// Header-only, shared by the service functions and the transport.
inline void reserveLargeBuffer(QByteArray& buffer, qsizetype size) {
    buffer.reserve(size);
#ifdef Q_OS_LINUX
    constexpr quintptr hugePageSize = quintptr(2) * 1024 * 1024;
    const auto start = reinterpret_cast<quintptr>(buffer.data());
    const quintptr begin = (start + hugePageSize - 1) & ~(hugePageSize - 1);
    const quintptr end = (start + quintptr(std::max<qsizetype>(size, 0))) & ~(hugePageSize - 1);
    // Only a hint: where it is refused, the buffer works the same.
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}
