/*
 * Supports a gallery of screens. Screens register into one process-wide list. Each Context loads
 * QML objects from a URL or inline text and parents them to its owner object, which deletes them
 * in reverse creation order. Free helpers find items by object name across a window, click an
 * item's centre, type into a field and pump events for a set time.
 */
#include "gallery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QThread>
#include <cstdio>

namespace quorvel::gallery {

// A function-local static is built on first call, so registration also works from other files'
// static initializers.
static QList<Screen> &registry()
{
    static QList<Screen> list;
    return list;
}

bool registerScreen(Screen screen)
{
    registry().append(std::move(screen));
    return true;
}

const QList<Screen> &screens()
{
    return registry();
}

Context::Context(QQmlEngine &engine, QSize size, bool dark, Theme *theme, Platform *platform, Format *format)
    : m_engine(engine), m_owner(new QObject), m_size(size), m_dark(dark), m_theme(theme),
      m_platform(platform), m_format(format)
{}

// The child list is copied first because each delete changes the owner's children. Iterating
// backwards deletes later-created objects before earlier ones.
Context::~Context()
{
    // The screen goes first, while the view-models it binds to still exist.
    const QObjectList children = m_owner->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        delete *it;
    delete m_owner;
}

// Prints the component's errors and returns null both when compiling failed and when creation
// failed.
static QObject *create(QQmlComponent &component, QQmlEngine &engine, const QVariantMap &properties,
                       QObject *owner)
{
    if (component.isError()) {
        std::fprintf(stderr, "gallery: %s\n", qPrintable(component.errorString()));
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties, engine.rootContext());
    if (!object) {
        std::fprintf(stderr, "gallery: %s\n", qPrintable(component.errorString()));
        return nullptr;
    }
    // C++ ownership stops the QML garbage collector from deleting the object; the owner deletes it
    // in ~Context.
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    object->setParent(owner);
    return object;
}

QObject *Context::load(const QString &url, const QVariantMap &properties)
{
    QQmlComponent component(&m_engine, QUrl(url));
    return create(component, m_engine, properties, m_owner);
}

QObject *Context::loadText(const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(&m_engine);
    // The inline text gets a qrc URL, against which its relative imports resolve and its errors
    // are reported.
    component.setData(qml, QUrl(QStringLiteral("qrc:/gallery/inline.qml")));
    return create(component, m_engine, properties, m_owner);
}

// Unlike the harness's search, visibility is not checked, so hidden items are found too.
static QQuickItem *findVisualChild(QQuickItem *item, const QString &objectName)
{
    if (!item)
        return nullptr;
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findVisualChild(child, objectName))
            return found;
    }
    return nullptr;
}

QQuickItem *findItem(QObject *root, const QString &objectName)
{
    // Search the whole window, overlay included: popups keep their items there.
    QQuickWindow *window = qobject_cast<QQuickWindow *>(root);
    if (!window) {
        if (auto *item = qobject_cast<QQuickItem *>(root))
            window = item->window();
    }
    if (window)
        return findVisualChild(window->contentItem(), objectName);
    // With no window, only root's own subtree is searched; a root that isn't an item gives null.
    return findVisualChild(qobject_cast<QQuickItem *>(root), objectName);
}

void click(QQuickWindow *window, QQuickItem *item)
{
    if (!window || !item)
        return;
    // Clicks at once, without waiting for a moving item to settle.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void typeText(QQuickWindow *window, QQuickItem *field, const QString &text)
{
    if (!window || !field)
        return;
    // Focus is forced first so the key events reach this field.
    field->forceActiveFocus();
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Pumps events in 10 ms slices with 2 ms sleeps, so timers and animations advance. Returns at once
// for zero or negative time.
void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

} // namespace quorvel::gallery
