#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QWindow;

namespace quorvel {

// One window's entry in ".window-state.json". Sizes and positions are physical pixels.
struct SavedWindowState {
    quint32 width = 0; // inner size
    quint32 height = 0;
    qint32 x = 0; // outer top-left corner
    qint32 y = 0;
    qint32 prevX = 0; // top-left corner before the window was maximized or put in full screen
    qint32 prevY = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;

    friend bool operator==(const SavedWindowState &, const SavedWindowState &) = default;
};

// The entry for `label` in the file's text; nothing when the text is not JSON, has no such entry,
// or the entry lacks a key or holds a value of the wrong type or range.
[[nodiscard]] std::optional<SavedWindowState> parseWindowState(const QByteArray &json, const QString &label);
// The file's text with one entry, its keys in the file's fixed order
// (width, height, x, y, prev_x, prev_y, maximized, visible, decorated, fullscreen).
[[nodiscard]] QByteArray serializeWindowState(const QString &label, const SavedWindowState &state);

// What to apply to a freshly opened window. Size and position are logical pixels.
struct WindowRestore {
    QSize size;
    std::optional<QPoint> position; // none: leave the window where the system placed it
    bool maximized = false;
    bool fullscreen = false;
    bool decorated = true;

    friend bool operator==(const WindowRestore &, const WindowRestore &) = default;
};

// Decides how to reopen a window. Without a saved state (or with an empty saved size) the window
// keeps its configured size; the saved position is used only when the saved rectangle overlaps one
// of the screens (physical pixels), so a window last seen on a detached monitor is not lost
// off-screen. `scale` is the window's device pixel ratio.
[[nodiscard]] WindowRestore planWindowRestore(const std::optional<SavedWindowState> &saved,
                                              const QList<QRect> &screens, qreal scale, QSize configuredSize);

// Remembers the main window's size, place and state across runs in ".window-state.json" in the
// configuration folder: restores it once the window is ready, writes it when the window closes
// and when the program exits.
class WindowStateFacility : public QObject {
    Q_OBJECT
public:
    static constexpr auto kFileName = ".window-state.json";

    explicit WindowStateFacility(QString configDir, QObject *parent = nullptr);

    [[nodiscard]] QString filePath() const;
    // Restores the saved state of `label` onto the window and starts following it.
    void track(QWindow *window, QString label);
    // Takes the window's current state (unless it was already closed) and writes the file.
    bool save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void capture();

    QString m_configDir;
    QString m_label;
    QPointer<QWindow> m_window;
    SavedWindowState m_state;
    bool m_closed = false;
};

} // namespace quorvel
