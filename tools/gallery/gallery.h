#pragma once

// The screen gallery: renders named screens in their states to PNG files, light and dark, at the
// window's default and minimum sizes, offscreen. A screen registers itself from its own file
// under tools/gallery/screens/ with QUORVEL_GALLERY_SCREEN; see README.md next to this file.

#include <QObject>
#include <QQmlEngine>
#include <QSize>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QQuickItem;
class QQuickWindow;

namespace quorvel {
class Format;
class Platform;
class Theme;
} // namespace quorvel

namespace quorvel::gallery {

// What a screen's build function gets for one picture.
class Context {
public:
    Context(QQmlEngine &engine, QSize size, bool dark, Theme *theme, Platform *platform, Format *format);
    ~Context();

    [[nodiscard]] QQmlEngine &engine() const { return m_engine; }
    // Parent every fixture and view-model here; it goes away after the picture is taken.
    [[nodiscard]] QObject *owner() const { return m_owner; }
    [[nodiscard]] QSize size() const { return m_size; }
    [[nodiscard]] bool dark() const { return m_dark; }
    [[nodiscard]] Theme *theme() const { return m_theme; }
    [[nodiscard]] Platform *platform() const { return m_platform; }
    [[nodiscard]] Format *format() const { return m_format; }

    // Creates a QML document (an Item, or a Window the gallery then uses as it is) with initial
    // properties. Errors are printed and give nullptr.
    QObject *load(const QString &url, const QVariantMap &properties = {});
    // The same for QML text, handy for wrapping a component in a state of its own.
    QObject *loadText(const QByteArray &qml, const QVariantMap &properties = {});

    // Runs once the window is shown, before the gallery waits for the scene to settle
    // (open a dialog, type into a field, press a button).
    void afterShow(std::function<void(QQuickWindow *)> step) { m_afterShow.push_back(std::move(step)); }
    // The picture is taken once this holds (checked while events run, for at most five seconds).
    void waitFor(std::function<bool()> ready) { m_ready = std::move(ready); }

    // Used by the renderer.
    [[nodiscard]] const std::vector<std::function<void(QQuickWindow *)>> &afterShowSteps() const
    {
        return m_afterShow;
    }
    [[nodiscard]] const std::function<bool()> &ready() const { return m_ready; }

private:
    QQmlEngine &m_engine;
    QObject *m_owner;
    QSize m_size;
    bool m_dark;
    Theme *m_theme;
    Platform *m_platform;
    Format *m_format;
    std::vector<std::function<void(QQuickWindow *)>> m_afterShow;
    std::function<bool()> m_ready;
};

// Builds the screen in one state and returns the root QML object.
using BuildFunction = std::function<QObject *(Context &context, const QString &state)>;

struct Screen {
    QString name;
    QStringList states;
    BuildFunction build;
};

bool registerScreen(Screen screen);
[[nodiscard]] const QList<Screen> &screens();

// Helpers for build functions and their steps.
[[nodiscard]] QQuickItem *findItem(QObject *root, const QString &objectName);
void click(QQuickWindow *window, QQuickItem *item);
void typeText(QQuickWindow *window, QQuickItem *field, const QString &text);
// Lets events run for a while (data arriving, layouts settling).
void settle(int milliseconds);

} // namespace quorvel::gallery

// Registers a screen: QUORVEL_GALLERY_SCREEN(onboarding, buildOnboarding, "welcome", "make")
#define QUORVEL_GALLERY_SCREEN(name, buildFunction, ...)                                                     \
    static const bool quorvel_gallery_registered_##name = ::quorvel::gallery::registerScreen(                \
        {QStringLiteral(#name), QStringList{__VA_ARGS__}, buildFunction});
