#pragma once

#include "ui/common/value_rows.h"

#include "model/board_types.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace quorvel {

// An organisation that refuses the token, as the token screen and the sidebar show it: its login,
// GitHub's reason and the page where that is put right.
struct RefusedOwnerRow {
    Q_GADGET
    QML_VALUE_TYPE(refusedOwner)
    Q_PROPERTY(QString login MEMBER login)
    Q_PROPERTY(QString reason MEMBER reason)
    Q_PROPERTY(QString fixUrl MEMBER fixUrl)

public:
    QString login;
    QString reason;
    QString fixUrl;

    friend bool operator==(const RefusedOwnerRow &, const RefusedOwnerRow &) = default;
};

// One board the token screen offers: the project it picks, the repository under its title, its
// owner, and that owner's login on the first board of each owner once several owners are listed.
struct BoardChoiceRow {
    Q_GADGET
    QML_VALUE_TYPE(boardChoice)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(int number MEMBER number)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(bool closed MEMBER closed)
    Q_PROPERTY(QString repoFullName MEMBER repoFullName)
    Q_PROPERTY(QString owner MEMBER owner)
    Q_PROPERTY(QString groupTitle MEMBER groupTitle)

public:
    QString id;
    QString title;
    int number = 0;
    QString url;
    bool closed = false;
    QString repoFullName;
    QString owner;
    QString groupTitle;

    // The board this row picks; none for a row without a project id.
    [[nodiscard]] std::optional<Project> project() const;

    friend bool operator==(const BoardChoiceRow &, const BoardChoiceRow &) = default;
};

// The boards of `list` in its order, each owner's first board headed by the owner's login once
// there is more than one owner to tell apart (an organisation that refuses the token counts).
[[nodiscard]] QList<BoardChoiceRow> boardChoiceRows(const BoardList &list);
[[nodiscard]] QList<RefusedOwnerRow> refusedOwnerRows(const QList<RefusedOwner> &owners);

} // namespace quorvel
