/*
 * Serves a request body from memory as a read-only sequential device, counting what has been read;
 * a rewind to the start succeeds only after answerBegun() has been called.
 */
#include "transport/onetimeupload.h"

#include <algorithm>
#include <cstring>
#include <utility>

OneTimeUpload::OneTimeUpload(QByteArray body, QObject* parent)
    : QIODevice(parent)
    , m_body(std::move(body)) {
    open(QIODevice::ReadOnly);
}

qint64 OneTimeUpload::bytesAvailable() const {
    return m_body.size() - m_read + QIODevice::bytesAvailable();
}

qint64 OneTimeUpload::readData(char* data, qint64 maxSize) {
    const qsizetype size = qsizetype(std::min<qint64>(maxSize, m_body.size() - m_read));
    // With nothing left, or a maxSize of 0, it returns -1, which QIODevice takes as the end of the
    // data.
    if (size == 0)
        return -1;
    std::memcpy(data, m_body.constData() + m_read, size_t(size));
    m_read += size;
    return size;
}

bool OneTimeUpload::reset() {
    if (!m_answerBegun)
        return false;
    m_read = 0;
    return true;
}
