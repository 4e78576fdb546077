#pragma once

#include "state/selection.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace quorvel {

// One view of an open board: how the "View" group names it, and the document the content area
// loads for it with its view-model. The document takes one property, `viewModel`, of its own type.
class ContentView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the interface")
    Q_PROPERTY(quorvel::views::View view READ view CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(QString iconName READ iconName CONSTANT)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QObject *viewModel READ viewModel CONSTANT)
public:
    struct Entry {
        views::View view = views::View::Board;
        QString name;     // shown, translated
        QString key;      // names its controls for tests and tools: "view<key>Button"
        QString iconName; // one of the program's icons
        QString url;      // the document
        QObject *viewModel = nullptr;
    };
    explicit ContentView(Entry entry, QObject *parent = nullptr);

    [[nodiscard]] views::View view() const { return m_entry.view; }
    [[nodiscard]] QString name() const { return m_entry.name; }
    [[nodiscard]] QString key() const { return m_entry.key; }
    [[nodiscard]] QString iconName() const { return m_entry.iconName; }
    [[nodiscard]] QString url() const { return m_entry.url; }
    [[nodiscard]] QObject *viewModel() const { return m_viewModel; }
    // Tests point a view at another document; the area loads it the next time it is shown.
    void setUrl(const QString &url);

Q_SIGNALS:
    void urlChanged();

private:
    Entry m_entry; // its view-model is held below, where its end is seen
    QPointer<QObject> m_viewModel;
};

// The views of an open board, in the order the "View" group shows them. The interface adds them
// once while it is made; the group and the content area read them from here, so a new view is one
// entry, not a button and a branch in each document.
class ContentViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the interface")
    Q_PROPERTY(QQmlListProperty<quorvel::ContentView> all READ all NOTIFY changed)
public:
    using QObject::QObject;

    [[nodiscard]] QQmlListProperty<ContentView> all() { return {this, &m_views}; }
    // Adding a view that is already there replaces it.
    ContentView *add(ContentView::Entry entry);
    // The view shown for `view`; null when none was added.
    Q_INVOKABLE quorvel::ContentView *find(quorvel::views::View view) const;

Q_SIGNALS:
    void changed();

private:
    QList<ContentView *> m_views;
};

} // namespace quorvel
