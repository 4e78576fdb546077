/*
 * Backs the Timer interface with a single-shot QTimer that this object owns and deletes.
 */
#include "state/timer.h"

#include <QTimer>

namespace quorvel {

QtTimer::QtTimer() : m_timer(new QTimer)
{
    m_timer->setSingleShot(true);
    // The QTimer is the connection's context, so deleting it also drops the lambda that captures
    // this.
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        if (onTimeout)
            onTimeout();
    });
}

QtTimer::~QtTimer()
{
    delete m_timer;
}

void QtTimer::start(std::chrono::milliseconds delay)
{
    m_timer->start(delay);
}

void QtTimer::stop()
{
    m_timer->stop();
}

bool QtTimer::isActive() const
{
    return m_timer->isActive();
}

} // namespace quorvel
