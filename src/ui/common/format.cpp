/*
 * Gives QML one shared Format that writes clock times, ages and initials against an injectable
 * clock. provide sets the instance beforehand, and create hands QML that instance, or a static
 * fallback, under C++ ownership so the engine never deletes it. A one-minute timer raises
 * minuteChanged so that bindings to these texts are recomputed.
 */
#include "format.h"

#include "time_text.h"
#include "visual_rules.h"

#include <QJSEngine>

namespace quorvel {

namespace {
// A QPointer, so a provided Format that has been destroyed reads as null and create falls back.
QPointer<Format> s_provided;
}

Format::Format(Clock clock, QObject *parent) : QObject(parent), m_clock(std::move(clock))
{
    m_timer.setInterval(60 * 1000);
    connect(&m_timer, &QTimer::timeout, this, &Format::tick);
    m_timer.start();
}

void Format::provide(Format *format)
{
    s_provided = format;
}

Format *Format::create(QQmlEngine *, QJSEngine *)
{
    if (!s_provided) {
        static Format fallback;
        s_provided = &fallback;
    }
    QJSEngine::setObjectOwnership(s_provided.data(), QJSEngine::CppOwnership);
    return s_provided.data();
}

QDateTime Format::now() const
{
    // Without an injected clock the system's current local time is used.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void Format::tick()
{
    ++m_minute;
    Q_EMIT minuteChanged();
}

QString Format::clockTime(const QDateTime &moment) const
{
    if (!moment.isValid())
        return {};
    return quorvel::clockTime(moment, now());
}

QString Format::ageText(const QDateTime &moment) const
{
    if (!moment.isValid())
        return {};
    return quorvel::ageText(moment, now());
}

QString Format::initials(const QString &name) const
{
    return avatarInitials(name);
}

} // namespace quorvel
