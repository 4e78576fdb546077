#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace quorvel {

// Time texts and initials for QML, over an injectable clock. `minute` changes once a minute so
// that bindings showing an age re-render at that pace and no faster.
class Format : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int minute READ minute NOTIFY minuteChanged)

public:
    using Clock = std::function<QDateTime()>;
    explicit Format(Clock clock = {}, QObject *parent = nullptr);

    static void provide(Format *format);
    static Format *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] int minute() const { return m_minute; }
    [[nodiscard]] QDateTime now() const;
    // Advances the minute counter by hand (tests, and a clock that jumped).
    void tick();

    Q_INVOKABLE QString clockTime(const QDateTime &moment) const;
    Q_INVOKABLE QString ageText(const QDateTime &moment) const;
    Q_INVOKABLE QString initials(const QString &name) const;
    // Pictures that failed once stay failed for the run, so avatars do not flicker back and forth.
    Q_INVOKABLE bool imageFailed(const QUrl &url) const { return m_failedImages.contains(url); }
    Q_INVOKABLE void markImageFailed(const QUrl &url) { m_failedImages.insert(url); }

Q_SIGNALS:
    void minuteChanged();

private:
    Clock m_clock;
    QTimer m_timer;
    int m_minute = 0;
    QSet<QUrl> m_failedImages;
};

} // namespace quorvel
