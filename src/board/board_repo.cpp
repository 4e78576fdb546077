/*
 * Decides which repository record goes with the selected board, working from query data that may
 * still be loading or may have failed. boardHomeRepo picks the home repository's full name from
 * the board's linked repositories and its card or sample-item sources. deriveBoardRepo looks that
 * name up among the user's repositories, or falls back on the separately fetched record.
 * repoDecisionChangesSelection compares ids to tell whether the result differs from the current
 * selection.
 */
#include "board/board_repo.h"

#include "board/board_rules.h"

namespace quorvel {

std::optional<std::optional<QString>> boardHomeRepo(const BoardRepoInputs &inputs)
{
    // No selected project is a settled answer: no home repository at all.
    if (!inputs.selectedProjectId)
        return std::optional<QString>{};
    if (inputs.boardList.loading)
        return std::nullopt;

    const Board *board = nullptr;
    if (inputs.boardList.data) {
        for (const Board &b : inputs.boardList.data->boards) {
            if (b.project.id == *inputs.selectedProjectId) {
                board = &b;
                break;
            }
        }
    }
    // A board missing from the list counts as having no linked repositories.
    const QList<QString> linked = board ? board->linkedRepos : QList<QString>{};

    // Loaded cards outrank the board's sample items; cards without a source repository are
    // skipped.
    if (inputs.cards.data) {
        QList<QString> sources;
        sources.reserve(inputs.cards.data->size());
        for (const Card &card : *inputs.cards.data) {
            if (card.sourceRepoFullName)
                sources.append(*card.sourceRepoFullName);
        }
        return chooseHomeRepo(linked, sources);
    }
    const bool noStatusField = inputs.columns.data && !inputs.columns.data->statusField;
    // Cards that cannot arrive (a failed fetch, or no Status field so the items query stays
    // disabled) fall back on the samples instead of waiting.
    if (inputs.cards.failed || inputs.columns.failed || noStatusField)
        return chooseHomeRepo(linked, board ? board->sampleItemRepos : QList<QString>{});
    if (board)
        return chooseHomeRepo(linked, board->sampleItemRepos);
    // Nothing to go on yet: cards still loading and the board not found.
    return std::nullopt;
}

BoardRepoDecision deriveBoardRepo(const BoardRepoInputs &inputs)
{
    const auto home = boardHomeRepo(inputs);
    if (!home)
        return {};
    if (!*home)
        return BoardRepoDecision{true, std::nullopt, std::nullopt};
    const QString &fullName = **home;

    // Until the user's repositories load there is no decision.
    if (inputs.userRepos.data) {
        for (const QJsonValue &repo : *inputs.userRepos.data) {
            if (repo[QLatin1String("full_name")].toString().compare(fullName, Qt::CaseInsensitive) == 0)
                return BoardRepoDecision{true, repo.toObject(), std::nullopt};
        }
        // Loaded without it: the repository is fetched alone, and its answer decides.
        if (inputs.singleRepo.data)
            return BoardRepoDecision{true, inputs.singleRepo.data, fullName};
        if (inputs.singleRepo.failed)
            return BoardRepoDecision{true, std::nullopt, fullName};
        // Still waiting for the alone fetch: undecided, but `fetchAlone` is set so that fetch can
        // be started.
        return BoardRepoDecision{false, std::nullopt, fullName};
    }
    return {};
}

bool repoDecisionChangesSelection(const BoardRepoDecision &decision,
                                  const std::optional<QJsonObject> &current)
{
    if (!decision.decided)
        return false;
    const QJsonValue newId = decision.repo ? decision.repo->value(QLatin1String("id")) : QJsonValue();
    const QJsonValue oldId = current ? current->value(QLatin1String("id")) : QJsonValue();
    // A missing record, a missing `id` and a null `id` all count as "no id", so two of them never
    // differ.
    const bool newHas = !newId.isUndefined() && !newId.isNull();
    const bool oldHas = !oldId.isUndefined() && !oldId.isNull();
    if (newHas != oldHas)
        return true;
    return newHas && newId != oldId;
}

} // namespace quorvel
