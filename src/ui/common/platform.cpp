/*
 * Keeps a PlatformInfo, the window size and the safe-area insets, and recomputes LayoutModes
 * whenever the info or the size changes. provide() stores a process-wide pointer, and create()
 * hands that pointer to QML, or else a static fallback built from currentPlatform(). Each setter
 * returns early when nothing changed, so signals fire only on a real change.
 */
#include "platform.h"

#include <QJSEngine>
#include <algorithm>

namespace quorvel {

namespace {
// A QPointer, so a provided instance that has been destroyed reads as null and create falls back.
QPointer<Platform> s_provided;
}

Platform::Platform(PlatformInfo info, QObject *parent) : QObject(parent), m_info(info)
{
    // Modes start from the default 1400x900 size, so reads before the window reports its size give
    // valid flags; on a desktop this makes wide true.
    m_modes = layoutModes(m_info, {m_width, m_height});
}

void Platform::provide(Platform *platform)
{
    s_provided = platform;
}

Platform *Platform::create(QQmlEngine *, QJSEngine *)
{
    // The fallback is a function-local static that lives until process exit. CppOwnership stops a
    // QML engine from deleting either that object or the provided one.
    if (!s_provided) {
        static Platform fallback(currentPlatform());
        s_provided = &fallback;
    }
    QJSEngine::setObjectOwnership(s_provided.data(), QJSEngine::CppOwnership);
    return s_provided.data();
}

void Platform::setInfo(PlatformInfo info)
{
    if (info == m_info)
        return;
    m_info = info;
    // platformChanged is emitted before recompute; the properties it notifies read m_info
    // directly, not m_modes.
    Q_EMIT platformChanged();
    recompute();
    // Emitted even if no flag changed, because deviceName reads the info and notifies through
    // modesChanged.
    Q_EMIT modesChanged();
}

void Platform::setWindowWidth(qreal width)
{
    // Near-equal widths are ignored; any other change emits modesChanged, which also refreshes
    // windowWidth and deviceName.
    if (qFuzzyCompare(width, m_width))
        return;
    m_width = width;
    recompute();
    Q_EMIT modesChanged();
}

void Platform::setWindowHeight(qreal height)
{
    if (qFuzzyCompare(height, m_height))
        return;
    m_height = height;
    recompute();
    Q_EMIT modesChanged();
}

void Platform::setInsets(QMarginsF insets)
{
    // Negatives are clamped before the comparison, so an inset of -5 compares equal to a stored 0
    // and emits nothing.
    insets = QMarginsF(std::max<qreal>(0, insets.left()), std::max<qreal>(0, insets.top()),
                       std::max<qreal>(0, insets.right()), std::max<qreal>(0, insets.bottom()));
    if (insets == m_insets)
        return;
    m_insets = insets;
    Q_EMIT insetsChanged();
}

void Platform::recompute()
{
    m_modes = layoutModes(m_info, {m_width, m_height});
}

} // namespace quorvel
