#pragma once

#include "ui/common/value_rows.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The records of the card panel's lists as QML reads them: typed values, so that a delegate
// declares what it reads and a misspelt field fails when the QML is linted rather than showing
// nothing. The lists reach QML as lists of these values (Repeater and ListView hand each one to
// the delegate's `modelData`).
namespace quorvel {

// A label, on the card (the panel's pills) or offered by the picker, where `onCard` ticks the
// labels the card has. `color` is GitHub's hex colour without the "#".
struct LabelRowData {
    Q_GADGET
    QML_VALUE_TYPE(labelRow)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString color MEMBER color)
    Q_PROPERTY(bool onCard MEMBER onCard)

public:
    QString id;
    QString name;
    QString color;
    bool onCard = false;

    friend bool operator==(const LabelRowData &, const LabelRowData &) = default;
};

// Someone the card is assigned to.
struct AssigneeRowData {
    Q_GADGET
    QML_VALUE_TYPE(assigneeRow)
    Q_PROPERTY(QString login MEMBER login)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl)

public:
    QString login;
    QString avatarUrl;

    friend bool operator==(const AssigneeRowData &, const AssigneeRowData &) = default;
};

// An option of the board's Status field; `color` is the option's colour name.
struct StatusOptionData {
    Q_GADGET
    QML_VALUE_TYPE(statusOption)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString color MEMBER color)

public:
    QString id;
    QString name;
    QString color;

    friend bool operator==(const StatusOptionData &, const StatusOptionData &) = default;
};

// A comment of the card's thread on GitHub. `time` is already in the locale's form; `html` is
// sanitised, and empty when GitHub sent none (the plain `body` is shown then, and edited always).
struct CommentRowData {
    Q_GADGET
    QML_VALUE_TYPE(commentRow)
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString login MEMBER login)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl)
    Q_PROPERTY(QString time MEMBER time)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString html MEMBER html)
    Q_PROPERTY(QString body MEMBER body)

public:
    qint64 id = 0;
    QString login;
    QString avatarUrl;
    QString time;
    QString url;
    QString html;
    QString body;

    friend bool operator==(const CommentRowData &, const CommentRowData &) = default;
};

} // namespace quorvel
