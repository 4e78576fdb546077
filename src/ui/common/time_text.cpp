#include "time_text.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace quorvel {

namespace {

// The locale's short time format cut down to hours and minutes, both with two digits.
QString hourMinuteFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    format.remove(seconds);
    static const QRegularExpression singleHour(QStringLiteral("(?<![hH])([hH])(?![hH])"));
    format.replace(singleHour, QStringLiteral("\\1\\1"));
    static const QRegularExpression singleMinute(QStringLiteral("(?<!m)m(?!m)"));
    format.replace(singleMinute, QStringLiteral("mm"));
    return format.trimmed();
}

QString dayMonthFormat(const QLocale &locale)
{
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = date.indexOf(QLatin1Char('d'));
    const qsizetype month = date.indexOf(QLatin1Char('M'));
    return (month >= 0 && day >= 0 && month < day) ? QStringLiteral("MMM d") : QStringLiteral("d MMM");
}

} // namespace

QString clockTime(const QDateTime &moment, const QDateTime &now, const QLocale &locale)
{
    const QDateTime local = moment.toLocalTime();
    const QString time = locale.toString(local.time(), hourMinuteFormat(locale));
    if (local.date() == now.toLocalTime().date())
        return time;
    return locale.toString(local.date(), dayMonthFormat(locale)) + QStringLiteral(", ") + time;
}

QString ageText(qint64 minutes)
{
    if (minutes < 1)
        return QCoreApplication::translate("TimeText", "just now");
    if (minutes < 60)
        return QCoreApplication::translate("TimeText", "%n min ago", nullptr, int(minutes));
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QCoreApplication::translate("TimeText", "%n h ago", nullptr, int(hours));
    const qint64 days = hours / 24;
    // English has no plural form without a translation loaded, so the one day is a text of its own.
    return days == 1 ? QCoreApplication::translate("TimeText", "1 day ago")
                     : QCoreApplication::translate("TimeText", "%n days ago", nullptr, int(days));
}

QString ageText(const QDateTime &moment, const QDateTime &now)
{
    const qint64 elapsedMs = moment.msecsTo(now);
    // Floor division, so a moment a little in the future reads "just now" and not "0 min ago".
    const qint64 minutes = elapsedMs >= 0 ? elapsedMs / 60000 : -1;
    return ageText(minutes);
}

} // namespace quorvel
