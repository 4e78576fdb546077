#pragma once

#include <QByteArray>
#include <QIODevice>

namespace quorvel {

// A request body that can be read once and never rewound. Qt's HTTP stack sends a request again
// by itself when a connection closes before the answer's head; it does that by rewinding the
// body. With this body it cannot, so the exchange fails with ContentReSendError instead and the
// program, not the network stack, decides whether the edit may be sent again.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes, QObject *parent = nullptr);

    [[nodiscard]] bool isSequential() const override { return true; }
    [[nodiscard]] qint64 bytesAvailable() const override;
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

} // namespace quorvel
