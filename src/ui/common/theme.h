/*
 * Declares the colour roles, the label-chip value type and the Theme singleton. Every colour
 * property reads through colors(), which picks the light or dark set by m_dark, so they all share
 * the changed signal. The font has its own fontChanged signal and monoFamily is constant.
 * labelColors returns chip colours to QML as a labelChipColors value.
 */
#pragma once

#include "appearance.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Forward declarations are enough, because create only takes these pointers.
class QQmlEngine;
class QJSEngine;

namespace quorvel {

// The colour roles of one theme.
struct ThemeColors {
    // Filled by position in lightColors and darkColors, so reordering these fields shifts every
    // colour to another role.
    QColor background, foreground, card, primary, primaryForeground, secondary, muted, mutedForeground,
        accent, destructive, border, input, focusRing, warning, success, pullRequest;
};

// Each call builds a fresh value; Theme copies one of each in its constructor.
[[nodiscard]] ThemeColors lightColors();
[[nodiscard]] ThemeColors darkColors();

// A label chip's colours as QML reads them.
struct LabelChipColors {
    // A gadget, not a QObject: QML gets a copy that does not follow later theme changes.
    Q_GADGET
    QML_VALUE_TYPE(labelChipColors)
    Q_PROPERTY(QColor background MEMBER background FINAL)
    Q_PROPERTY(QColor text MEMBER text FINAL)
    Q_PROPERTY(QColor border MEMBER border FINAL)
public:
    QColor background;
    QColor text;
    QColor border;
    // Equal when all three colours are equal.
    bool operator==(const LabelChipColors &) const = default;
};

// The interface's colours, font and motion preference, following the system appearance live.
// A forced scheme ("light" or "dark") overrides the system for tests and the gallery.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY changed)
    Q_PROPERTY(QString forcedScheme READ forcedScheme WRITE setForcedScheme NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY changed)
    Q_PROPERTY(QColor card READ card NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor primaryForeground READ primaryForeground NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor muted READ muted NOTIFY changed)
    Q_PROPERTY(QColor mutedForeground READ mutedForeground NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor destructive READ destructive NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor input READ input NOTIFY changed)
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor pullRequest READ pullRequest NOTIFY changed)
    Q_PROPERTY(QFont font READ font NOTIFY fontChanged)
    Q_PROPERTY(QString monoFamily READ monoFamily CONSTANT)
    Q_PROPERTY(int animationMs READ animationMs NOTIFY changed)

public:
    // The application owns the theme; QML reaches it through create().
    explicit Theme(AppearanceSource *source, QObject *parent = nullptr);
    // Removes the application event filter that the constructor installed.
    ~Theme() override;

    // Makes this theme the one every QML engine of the process sees.
    static void provide(Theme *theme);
    // Returns the provided theme, or else a static one with no source that lives until process
    // exit.
    static Theme *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    // dark and reducedMotion change only inside update().
    [[nodiscard]] bool dark() const { return m_dark; }
    [[nodiscard]] bool reducedMotion() const { return m_reducedMotion; }
    // Empty means the system decides.
    [[nodiscard]] QString forcedScheme() const { return m_forced; }
    void setForcedScheme(const QString &scheme);

    [[nodiscard]] QColor background() const { return colors().background; }
    [[nodiscard]] QColor foreground() const { return colors().foreground; }
    [[nodiscard]] QColor card() const { return colors().card; }
    [[nodiscard]] QColor primary() const { return colors().primary; }
    [[nodiscard]] QColor primaryForeground() const { return colors().primaryForeground; }
    [[nodiscard]] QColor secondary() const { return colors().secondary; }
    [[nodiscard]] QColor muted() const { return colors().muted; }
    [[nodiscard]] QColor mutedForeground() const { return colors().mutedForeground; }
    [[nodiscard]] QColor accent() const { return colors().accent; }
    [[nodiscard]] QColor destructive() const { return colors().destructive; }
    [[nodiscard]] QColor border() const { return colors().border; }
    [[nodiscard]] QColor input() const { return colors().input; }
    [[nodiscard]] QColor focusRing() const { return colors().focusRing; }
    [[nodiscard]] QColor warning() const { return colors().warning; }
    [[nodiscard]] QColor success() const { return colors().success; }
    [[nodiscard]] QColor pullRequest() const { return colors().pullRequest; }
    // The application font, forced to 14 px when it has no pixel size.
    [[nodiscard]] QFont font() const;
    // Declared CONSTANT, so QML reads it once and never again.
    [[nodiscard]] QString monoFamily() const;
    // Length of the standard transitions; zero when the user asked for less motion.
    [[nodiscard]] int animationMs() const { return m_reducedMotion ? 0 : 200; }

    // Chip colours of a GitHub label colour for the current theme.
    Q_INVOKABLE quorvel::LabelChipColors labelColors(const QString &hex) const;
    // Unlike labelColors, these do not depend on dark mode.
    Q_INVOKABLE QColor optionColor(const QString &name) const;
    Q_INVOKABLE QColor avatarColor(const QString &name) const;

Q_SIGNALS:
    // Emitted when dark, reducedMotion or the forced scheme changes; every colour property and
    // animationMs notify through it.
    void changed();
    // Emitted on application font changes only; theme changes never emit it.
    void fontChanged();

protected:
    // Watches only qApp; events for other objects pass through untouched.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Recomputes both flags and emits changed only if either flipped.
    void update();
    // Returns a reference into this theme, valid as long as the theme exists.
    [[nodiscard]] const ThemeColors &colors() const;

    // Empty when none was given or it has been destroyed; update then falls back to the palette.
    QPointer<AppearanceSource> m_source;
    // Holds only "", "light" or "dark", as setForcedScheme normalises its input.
    QString m_forced;
    bool m_dark = false;
    bool m_reducedMotion = false;
    // Both sets are built once; switching scheme only changes which one colors() returns.
    ThemeColors m_light;
    ThemeColors m_darkColors;
};

} // namespace quorvel
