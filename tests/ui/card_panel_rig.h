#pragma once

// The board on screen with the card panel's view-model over it, wired to the fake GitHub.
#include "board/board_queries.h"
#include "changes_rig.h"
#include "ui/card_panel/card_panel_view_model.h"

#include <QSignalSpy>

namespace quorvel::test {

// The board on screen with the panel open on one of its cards.
struct PanelRig : BoardRig {
    BoardQueries queries{transport.get(), [this] { return token; }};
    std::unique_ptr<CardPanelViewModel> panel;
    QList<QPair<QString, bool>> done; // the panel's finished actions, oldest first

    PanelRig()
    {
        ProjectColumns columns;
        ProjectField status;
        status.id = statusFieldId;
        status.name = QStringLiteral("Status");
        for (int i = 0; i < optionIds.size(); ++i)
            status.options << FieldOption{optionIds[i], optionNames[i], QStringLiteral("GRAY")};
        columns.statusField = status;
        columns.fields << status;
        cache->setData(query_keys::projectColumns(projectId), QVariant::fromValue(columns));

        CardPanelDeps deps;
        deps.cache = cache.get();
        deps.queue = queue.get();
        deps.monitor = monitor.get();
        deps.mutations = mutations.get();
        deps.scheduler = scheduler.get();
        deps.commentsQuery = [this](QString fullName, std::optional<int> number) {
            return queries.issueComments(fullName, number);
        };
        deps.labelsQuery = [this](QString owner, QString name) { return queries.repoLabels(owner, name); };
        panel = std::make_unique<CardPanelViewModel>(deps);
        panel->setHomeRepo(QStringLiteral("octo/repo"));
        panel->setHomeRepoId(repoNodeId);
        panel->setProjectId(projectId);
        QObject::connect(panel.get(), &CardPanelViewModel::actionFinished,
                         [this](const QString &name, bool ok) {
                             done.append({name, ok});
                         });
    }
    void open(int index) { panel->setItemId(itemIds[index]); }
    // Waits for the panel's action `name` (also one that ended before the call) and answers
    // whether it succeeded.
    bool finished(const QString &name)
    {
        qsizetype at = -1;
        const auto find = [&] {
            for (qsizetype i = 0; i < done.size(); ++i) {
                if (done[i].first == name) {
                    at = i;
                    return true;
                }
            }
            return false;
        };
        if (!spinUntil(find, 20000))
            return false;
        const bool ok = done[at].second;
        done.removeAt(at);
        return ok;
    }
};

} // namespace quorvel::test
