/*
 * Decides between dark and light and whether motion is reduced, then serves the matching colour
 * set to QML. The inputs are a forced scheme, an optional AppearanceSource and the application
 * palette. The source's changed signal and an application-wide event filter both lead to update(),
 * which emits changed only when a flag flips. provide and create hand one instance to every QML
 * engine, with a fallback that follows the palette alone.
 */
#include "theme.h"

#include "visual_rules.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QPalette>
#include <QQmlEngine>

namespace quorvel {

namespace {
// A QPointer, so a destroyed provided theme reads as null and create falls back.
QPointer<Theme> s_provided;
}

ThemeColors lightColors()
{
    // Positional values in ThemeColors field order, from background through pullRequest.
    return {QColor(0xf6f7f8), QColor(0x272c35), QColor(0xffffff), QColor(0x2d6cbe),
            QColor(0xffffff), QColor(0xebecf0), QColor(0xeeeff2), QColor(0x666d7a),
            QColor(0xe8eaed), QColor(0xc43131), QColor(0xdcdfe4), QColor(0xd4d7de),
            QColor(0x2d6cbe), QColor(0xb45309), QColor(0x1a7f37), QColor(0x8250df)};
}

ThemeColors darkColors()
{
    return {QColor(0x17191c), QColor(0xd8dadf), QColor(0x202327), QColor(0x719cd6),
            QColor(0x17191c), QColor(0x2a2d32), QColor(0x282a2f), QColor(0x9297a0),
            QColor(0x2d2f34), QColor(0xc95e5e), QColor(0x31343a), QColor(0x36393f),
            QColor(0x719cd6), QColor(0xe3a008), QColor(0x4cb86b), QColor(0xa371f7)};
}

// m_source is a QPointer, so a destroyed source is treated as no source at all. The update() below
// sets the initial flags; because m_dark starts false, a light result emits nothing.
Theme::Theme(AppearanceSource *source, QObject *parent)
    : QObject(parent), m_source(source), m_light(lightColors()), m_darkColors(darkColors())
{
    if (m_source)
        connect(m_source, &AppearanceSource::changed, this, &Theme::update);
    // Without an application object, no palette or font events are watched, and update skips the
    // palette check.
    if (qApp)
        qApp->installEventFilter(this);
    update();
}

Theme::~Theme()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void Theme::provide(Theme *theme)
{
    s_provided = theme;
}

Theme *Theme::create(QQmlEngine *, QJSEngine *)
{
    if (!s_provided) {
        // Nobody provided one (a bare QML test): follow the palette alone for the process.
        static Theme fallback(nullptr);
        s_provided = &fallback;
    }
    // CppOwnership keeps a QML engine from deleting the provided theme or the static fallback.
    QJSEngine::setObjectOwnership(s_provided.data(), QJSEngine::CppOwnership);
    return s_provided.data();
}

void Theme::setForcedScheme(const QString &scheme)
{
    // Only an exact "light" or "dark" is kept; anything else, including "Dark", becomes empty,
    // which means follow the system.
    const QString normalised =
        (scheme == QLatin1String("light") || scheme == QLatin1String("dark")) ? scheme : QString();
    if (normalised == m_forced)
        return;
    m_forced = normalised;
    update();
    // Emitted even when the colours do not flip, such as forcing "light" on a light system, so
    // forcedScheme bindings refresh.
    Q_EMIT changed();
}

bool Theme::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp) {
        // A palette change can flip dark mode, but only when neither a forced scheme nor the
        // source decides.
        if (event->type() == QEvent::ApplicationPaletteChange)
            update();
        else if (event->type() == QEvent::ApplicationFontChange)
            Q_EMIT fontChanged();
    }
    // The event is never consumed, so the application still handles it.
    return QObject::eventFilter(watched, event);
}

void Theme::update()
{
    // Order of precedence: forced scheme, then the source's stated preference, then palette
    // lightness, else light. For example, a window colour of lightness 40 gives dark, while 240
    // gives light.
    bool dark = false;
    if (!m_forced.isEmpty()) {
        dark = m_forced == QLatin1String("dark");
    } else if (m_source && m_source->prefersDark().has_value()) {
        dark = *m_source->prefersDark();
    } else if (qApp) {
        // No word from the desktop: a dark window colour in the palette means a dark desktop.
        dark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    }
    // Motion is reduced only when the source explicitly reports animations off; an unknown setting
    // keeps full motion.
    const bool reduced =
        m_source && m_source->animationsEnabled().has_value() && !*m_source->animationsEnabled();
    if (dark == m_dark && reduced == m_reducedMotion)
        return;
    m_dark = dark;
    m_reducedMotion = reduced;
    Q_EMIT changed();
}

const ThemeColors &Theme::colors() const
{
    return m_dark ? m_darkColors : m_light;
}

QFont Theme::font() const
{
    QFont font = QGuiApplication::font();
    // A font given in points has pixelSize -1; setting 14 px here replaces that point size.
    if (font.pixelSize() <= 0)
        font.setPixelSize(14);
    return font;
}

QString Theme::monoFamily() const
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

LabelChipColors Theme::labelColors(const QString &hex) const
{
    const LabelColors c = quorvel::labelColors(hex, m_dark);
    // Maps visual_rules' result into the QML gadget, using the current dark flag.
    return {c.background, c.text, c.border};
}

QColor Theme::optionColor(const QString &name) const
{
    return quorvel::optionColor(name);
}

QColor Theme::avatarColor(const QString &name) const
{
    return quorvel::avatarColor(name);
}

} // namespace quorvel
