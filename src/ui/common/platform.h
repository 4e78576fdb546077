/*
 * Declares the QML singleton that exposes the platform and the current layout flags. Flags that
 * depend only on PlatformInfo notify through platformChanged, size-dependent flags through
 * modesChanged, and safe-area insets through insetsChanged. QML writes windowWidth and
 * windowHeight; setInfo and setInsets are C++ only. An instance passed to provide() is what
 * create() returns; without one, QML gets a fallback for the build platform.
 */
#pragma once

#include "layout_modes.h"

#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// Forward declarations are enough, because create only passes these pointers through.
class QQmlEngine;
class QJSEngine;

namespace quorvel {

// The platform and the current layout modes for QML. The root window reports its size here;
// every screen reads the modes by name (Platform.wide, Platform.phone, ...).
class Platform : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool touch READ touch NOTIFY platformChanged)
    Q_PROPERTY(bool apple READ apple NOTIFY platformChanged)
    Q_PROPERTY(bool android READ android NOTIFY platformChanged)
    Q_PROPERTY(bool ios READ ios NOTIFY platformChanged)
    Q_PROPERTY(bool iphoneClass READ iphoneClass NOTIFY platformChanged)
    Q_PROPERTY(QString secureStoreName READ secureStoreName NOTIFY platformChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY modesChanged)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY modesChanged)
    Q_PROPERTY(qreal windowHeight READ windowHeight WRITE setWindowHeight NOTIFY modesChanged)
    Q_PROPERTY(bool mobile READ mobile NOTIFY modesChanged)
    Q_PROPERTY(bool phone READ phone NOTIFY modesChanged)
    Q_PROPERTY(bool narrow READ narrow NOTIFY modesChanged)
    Q_PROPERTY(bool fold READ fold NOTIFY modesChanged)
    Q_PROPERTY(bool foldWide READ foldWide NOTIFY modesChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY modesChanged)
    Q_PROPERTY(bool compactShell READ compactShell NOTIFY modesChanged)
    Q_PROPERTY(bool singleLane READ singleLane NOTIFY modesChanged)
    // The system's safe-area insets, as the phone and tablet shells report them (0 on desktops).
    Q_PROPERTY(qreal insetTop READ insetTop NOTIFY insetsChanged)
    Q_PROPERTY(qreal insetRight READ insetRight NOTIFY insetsChanged)
    Q_PROPERTY(qreal insetBottom READ insetBottom NOTIFY insetsChanged)
    Q_PROPERTY(qreal insetLeft READ insetLeft NOTIFY insetsChanged)

public:
    // The window size is not a constructor argument; it starts at the defaults below until the
    // window reports it.
    explicit Platform(PlatformInfo info, QObject *parent = nullptr);

    // Must run before a QML engine first asks for Platform, or create hands out the fallback
    // instead.
    static void provide(Platform *platform);
    static Platform *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    [[nodiscard]] PlatformInfo info() const { return m_info; }
    void setInfo(PlatformInfo info);

    [[nodiscard]] bool touch() const { return isTouchPlatform(m_info); }
    [[nodiscard]] bool apple() const { return isApplePlatform(m_info); }
    [[nodiscard]] bool android() const { return m_info.os == OsFamily::Android; }
    [[nodiscard]] bool ios() const { return m_info.os == OsFamily::IOS; }
    // Also requires ios(), so a PlatformInfo with iphoneClass set on another family reads false.
    [[nodiscard]] bool iphoneClass() const { return ios() && m_info.iphoneClass; }
    [[nodiscard]] QString secureStoreName() const { return quorvel::secureStoreName(m_info); }
    // Reads both the info and the width, so it notifies on modesChanged, which setInfo and both
    // size setters emit.
    [[nodiscard]] QString deviceName() const { return quorvel::deviceName(m_info, m_width); }
    [[nodiscard]] qreal windowWidth() const { return m_width; }
    [[nodiscard]] qreal windowHeight() const { return m_height; }
    // Writable from QML; each real change recomputes every layout flag at once.
    void setWindowWidth(qreal width);
    void setWindowHeight(qreal height);

    [[nodiscard]] bool mobile() const { return m_modes.mobile; }
    [[nodiscard]] bool phone() const { return m_modes.phone; }
    [[nodiscard]] bool narrow() const { return m_modes.narrow; }
    [[nodiscard]] bool fold() const { return m_modes.fold; }
    [[nodiscard]] bool foldWide() const { return m_modes.foldWide; }
    [[nodiscard]] bool wide() const { return m_modes.wide; }
    [[nodiscard]] bool compactShell() const { return m_modes.compactShell; }
    [[nodiscard]] bool singleLane() const { return m_modes.singleLane; }
    [[nodiscard]] qreal insetTop() const { return m_insets.top(); }
    [[nodiscard]] qreal insetRight() const { return m_insets.right(); }
    [[nodiscard]] qreal insetBottom() const { return m_insets.bottom(); }
    [[nodiscard]] qreal insetLeft() const { return m_insets.left(); }
    // Negative values count as 0.
    void setInsets(QMarginsF insets);

Q_SIGNALS:
    void platformChanged();
    void modesChanged();
    void insetsChanged();

private:
    // Only refreshes m_modes; callers emit the signals.
    void recompute();

    PlatformInfo m_info;
    // Used until the root window reports its real size.
    qreal m_width = 1400;
    qreal m_height = 900;
    // After the constructor and every setter, this equals layoutModes(m_info, {m_width,
    // m_height}).
    LayoutModes m_modes;
    // Zero on every side until setInsets is called; never negative after it.
    QMarginsF m_insets;
};

} // namespace quorvel
