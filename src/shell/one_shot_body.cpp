/*
 * Serves a fixed byte array through a read position that only moves forward; reset() refuses, so
 * the bytes cannot be read out twice.
 */
#include "one_shot_body.h"

#include <cstring>

namespace quorvel {

OneShotBody::OneShotBody(QByteArray bytes, QObject *parent) : QIODevice(parent), m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly);
}

qint64 OneShotBody::bytesAvailable() const
{
    // Adds the base class's count, because QIODevice may already hold bytes taken from readData in
    // its own buffer.
    return m_bytes.size() - m_read + QIODevice::bytesAvailable();
}

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    const qint64 n = qMin(maxSize, qint64(m_bytes.size()) - m_read);
    if (n <= 0)
        return 0;
    std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
    m_read += n;
    return n;
}

} // namespace quorvel
