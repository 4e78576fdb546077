/*
 * Saves and restores one window's size, place and state as a JSON entry under a label, in a file
 * in the config folder. track() reads the entry, plans the restore against the current screens and
 * applies it. It then follows the window, keeping the last normal-state position up to date.
 * capture() copies the window into m_state, and save() writes it on the window's close and when
 * the application quits. Sizes and positions are stored in device pixels and divided by the
 * window's scale on restore.
 */
#include "window_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// Accepts only a JSON number that is whole and inside T's range; 1.5, or a value past T's maximum,
// returns false, and the caller then drops the whole entry.
template <typename T> bool readInteger(const QJsonObject &entry, const char *key, T &out)
{
    const QJsonValue v = entry.value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    // For an unsigned T the minimum is 0, so a negative number fails here instead of wrapping.
    if (d != std::floor(d) || d < double(std::numeric_limits<T>::min()) ||
        d > double(std::numeric_limits<T>::max()))
        return false;
    out = T(d);
    return true;
}

bool readBool(const QJsonObject &entry, const char *key, bool &out)
{
    const QJsonValue v = entry.value(QLatin1String(key));
    if (!v.isBool())
        return false;
    out = v.toBool();
    return true;
}

QByteArray jsonString(const QString &text)
{
    // Qt's JSON writer does the quoting and escaping. The text goes into a one-element array, then
    // the brackets are cut off: for the label main the array is ["main"], and mid(1, size - 2)
    // leaves "main" with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

const char *jsonBool(bool b)
{
    return b ? "true" : "false";
}

} // namespace

std::optional<SavedWindowState> parseWindowState(const QByteArray &json, const QString &label)
{
    // A document that does not parse gives an empty object, so a broken or foreign file yields no
    // saved state, just like a missing entry.
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    const QJsonValue entryValue = doc.object().value(label);
    if (!entryValue.isObject())
        return std::nullopt;
    const QJsonObject entry = entryValue.toObject();
    SavedWindowState s;
    // Every field must be present and of the right type; the && chain stops at the first bad one,
    // and nothing is restored from a partial entry.
    const bool ok = readInteger(entry, "width", s.width) && readInteger(entry, "height", s.height) &&
                    readInteger(entry, "x", s.x) && readInteger(entry, "y", s.y) &&
                    readInteger(entry, "prev_x", s.prevX) && readInteger(entry, "prev_y", s.prevY) &&
                    readBool(entry, "maximized", s.maximized) && readBool(entry, "visible", s.visible) &&
                    readBool(entry, "decorated", s.decorated) && readBool(entry, "fullscreen", s.fullscreen);
    if (!ok)
        return std::nullopt;
    return s;
}

QByteArray serializeWindowState(const QString &label, const SavedWindowState &s)
{
    // Written by hand: QJsonObject would sort the keys, and the file keeps them in this order.
    QByteArray out = "{" + jsonString(label) + ":{";
    out += "\"width\":" + QByteArray::number(s.width);
    out += ",\"height\":" + QByteArray::number(s.height);
    out += ",\"x\":" + QByteArray::number(s.x);
    out += ",\"y\":" + QByteArray::number(s.y);
    out += ",\"prev_x\":" + QByteArray::number(s.prevX);
    out += ",\"prev_y\":" + QByteArray::number(s.prevY);
    out += QByteArray(",\"maximized\":") + jsonBool(s.maximized);
    out += QByteArray(",\"visible\":") + jsonBool(s.visible);
    out += QByteArray(",\"decorated\":") + jsonBool(s.decorated);
    out += QByteArray(",\"fullscreen\":") + jsonBool(s.fullscreen);
    out += "}}";
    return out;
}

WindowRestore planWindowRestore(const std::optional<SavedWindowState> &saved, const QList<QRect> &screens,
                                qreal scale, QSize configuredSize)
{
    WindowRestore plan;
    // Without a saved entry the window keeps the size it already had, and only the plan's defaults
    // apply.
    plan.size = configuredSize;
    if (!saved)
        return plan;
    // A zero or negative scale would divide by zero or flip signs below, so it falls back to 1.
    if (scale <= 0)
        scale = 1;
    plan.maximized = saved->maximized;
    plan.fullscreen = saved->fullscreen;
    plan.decorated = saved->decorated;
    // A zero width or height keeps the current size and skips the position as well.
    if (saved->width > 0 && saved->height > 0) {
        // Saved values are device pixels: a width of 2560 at scale 2 gives 1280 logical pixels.
        plan.size = QSize(qRound(saved->width / scale), qRound(saved->height / scale));
        // Built in device pixels to match the screen rectangles from track(); sizes above INT_MAX
        // are clamped so the int conversion cannot wrap.
        const QRect rect(saved->x, saved->y, int(qMin<quint32>(saved->width, INT_MAX)),
                         int(qMin<quint32>(saved->height, INT_MAX)));
        for (const QRect &screen : screens) {
            // The position is restored only if the saved rectangle still overlaps some screen;
            // otherwise no position is set and the window stays where the system puts it.
            if (screen.intersects(rect)) {
                plan.position = QPoint(qRound(saved->x / scale), qRound(saved->y / scale));
                break;
            }
        }
    }
    return plan;
}

WindowStateFacility::WindowStateFacility(QString configDir, QObject *parent)
    : QObject(parent), m_configDir(std::move(configDir))
{}

QString WindowStateFacility::filePath() const
{
    return m_configDir + QLatin1Char('/') + QLatin1String(kFileName);
}

void WindowStateFacility::track(QWindow *window, QString label)
{
    m_window = window;
    m_label = std::move(label);

    std::optional<SavedWindowState> saved;
    QFile file(filePath());
    if (file.open(QIODevice::ReadOnly))
        saved = parseWindowState(file.readAll(), m_label);

    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        const qreal r = screen->devicePixelRatio();
        // Screen geometry is logical; scaling each screen by its own ratio puts it in device
        // pixels, like the saved rectangle. A 1920x1080 screen at ratio 1.5 becomes 2880x1620.
        screens << QRect(qRound(g.x() * r), qRound(g.y() * r), qRound(g.width() * r), qRound(g.height() * r));
    }
    const WindowRestore plan = planWindowRestore(saved, screens, window->devicePixelRatio(), window->size());
    window->resize(plan.size);
    if (plan.position)
        window->setFramePosition(*plan.position);
    window->setFlag(Qt::FramelessWindowHint, !plan.decorated);
    // A saved "visible": false is not applied: hiding the one window would leave a running
    // program with no way to reach it.
    if (plan.fullscreen)
        window->showFullScreen();
    else if (plan.maximized)
        window->showMaximized();

    // Starting from the saved values keeps prevX and prevY from the last run; capture() then
    // overwrites the rest from the window as it now is.
    if (saved)
        m_state = *saved;
    capture();

    // The place before maximizing is only known while the window is in its normal state.
    const auto followNormalPlace = [this] {
        // Any maximized, fullscreen or minimized state skips the update, so moves caused by
        // maximizing do not overwrite the normal place.
        if (m_window && m_window->windowStates() == Qt::WindowNoState) {
            const qreal r = m_window->devicePixelRatio();
            m_state.prevX = qRound(m_window->framePosition().x() * r);
            m_state.prevY = qRound(m_window->framePosition().y() * r);
        }
    };
    connect(window, &QWindow::xChanged, this, followNormalPlace);
    connect(window, &QWindow::yChanged, this, followNormalPlace);
    // The filter lets a Close event save the state while the window is still visible.
    window->installEventFilter(this);
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &WindowStateFacility::save, Qt::UniqueConnection);
}

void WindowStateFacility::capture()
{
    if (!m_window)
        return;
    const qreal r = m_window->devicePixelRatio();
    const Qt::WindowStates states = m_window->windowStates();
    // A minimized window's geometry is not where it really sits, so size and position keep their
    // last values while the state flags still update.
    if (!(states & Qt::WindowMinimized)) {
        const QPoint place = m_window->framePosition();
        m_state.width = quint32(qMax(0, qRound(m_window->width() * r)));
        m_state.height = quint32(qMax(0, qRound(m_window->height() * r)));
        m_state.x = qRound(place.x() * r);
        m_state.y = qRound(place.y() * r);
        if (states == Qt::WindowNoState) {
            m_state.prevX = m_state.x;
            m_state.prevY = m_state.y;
        }
    }
    m_state.maximized = states.testFlag(Qt::WindowMaximized);
    m_state.fullscreen = states.testFlag(Qt::WindowFullScreen);
    m_state.visible = m_window->isVisible();
    m_state.decorated = !m_window->flags().testFlag(Qt::FramelessWindowHint);
}

bool WindowStateFacility::save()
{
    // Without a label there is no key to write the entry under.
    if (m_label.isEmpty())
        return false;
    // After the window has closed it is hidden; the state it had when it closed is the one to keep.
    if (m_window && m_window->isVisible())
        capture();
    // Creates the config folder on the first save; if that fails, open() below fails and save
    // returns false.
    QDir().mkpath(m_configDir);
    // QSaveFile writes to a temporary file and replaces the old one only on commit(), so a failed
    // write leaves the previous file as it was.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The file holds only this label's entry, so an entry saved there under another label is
    // replaced.
    file.write(serializeWindowState(m_label, m_state));
    return file.commit();
}

bool WindowStateFacility::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        save();
    // The event is always passed on, so the close itself goes ahead.
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
