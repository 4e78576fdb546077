#include "app/address_opener.h"

#include "board/board_queries.h"
#include "board/query_cache.h"
#include "board/query_kinds.h"
#include "state/selection_state.h"
#include "ui/board/board_view_model.h"
#include "ui/onboarding/board_address_model.h"

namespace quorvel {

AddressOpener::AddressOpener(QueryCache *cache, SelectionState *selection, BoardViewModel *board,
                             std::function<void(const QString &)> say, QObject *parent)
    : QObject(parent), m_cache(cache), m_selection(selection), m_board(board), m_say(std::move(say))
{
    // Whatever arrives in the cache (the board list, a board's cards) may be what an address waits for.
    connect(cache, &QueryCache::entryEvent, this, [this] {
        if (m_pending)
            advance();
    });
    connect(selection, &SelectionState::changed, this, [this] {
        if (m_pending)
            advance();
    });
    connect(board, &BoardViewModel::viewChanged, this, [this] {
        if (m_pending)
            advance();
    });
}

void AddressOpener::open(const QString &address)
{
    m_text = address.trimmed();
    ++m_generation;
    m_lookingUp = false;
    m_lookedUp = false;
    m_boardId.clear();
    m_boardTitle.clear();
    m_pending = parseGitHubAddress(m_text);
    if (!m_pending) {
        finish(tr("Quorvel can't open “%1”: it isn't the address of a GitHub board, card or issue.")
                   .arg(m_text));
        return;
    }
    advance();
}

QCoro::Task<> AddressOpener::lookUpElsewhere(GitHubAddress address)
{
    QPointer<AddressOpener> self(this);
    const quint64 generation = m_generation;
    try {
        QCoro::Task<BoardAtAddress::Outcome> looking = m_address->openElsewhere(address);
        co_await looking;
    } catch (...) {
        // Said below as a board that is not there.
    }
    if (!self || generation != m_generation)
        co_return;
    m_lookingUp = false;
    m_lookedUp = true;
    advance();
}

void AddressOpener::advance()
{
    if (m_advancing || !m_pending || !m_cache || !m_selection || !m_board)
        return;
    m_advancing = true;
    const auto done = qScopeGuard([this] { m_advancing = false; });
    const GitHubAddress &address = *m_pending;

    if (address.kind == GitHubAddress::Kind::Board && m_boardId.isEmpty()) {
        // The user's boards come with the token; until then the address waits.
        const auto list = m_cache->dataAs<BoardList>(query_keys::boards());
        if (!list) {
            const auto state = m_cache->state(query_keys::boards());
            if (state && state->status == QueryStatus::Error && !state->isFetching())
                finish(tr("Quorvel couldn't load your boards to open %1.").arg(m_text));
            return;
        }
        const auto found = std::find_if(list->boards.cbegin(), list->boards.cend(), [&](const Board &b) {
            return boardUrlMatches(b.project.url, address);
        });
        if (found == list->boards.cend()) {
            // Not one of the user's boards: GitHub may still show it (an organisation the user is
            // not in); found, it joins the list and this goes on from there.
            if (m_address && !m_lookedUp) {
                if (!m_lookingUp) {
                    m_lookingUp = true;
                    lookUpElsewhere(address);
                }
                return;
            }
            finish(tr("None of your boards is at %1.").arg(m_text));
            return;
        }
        m_boardId = found->project.id;
        m_boardTitle = found->project.title;
        m_selection->setSelectedProject(found->project);
        m_selection->setActiveView(ActiveView::Board);
        if (address.itemId.isEmpty()) {
            finish();
            return;
        }
    }

    // A card: on the board just selected, or for an issue on the board already open.
    if (address.kind == GitHubAddress::Kind::Issue && m_boardId.isEmpty()) {
        const auto &project = m_selection->state().selectedProject;
        if (!project) {
            finish(tr("Open a board first: %1 opens as a card of the open board.").arg(m_text));
            return;
        }
        m_boardId = project->id;
        m_boardTitle = project->title;
    }
    if (m_selection->selectedProjectId() != m_boardId) {
        finish(); // the user chose another board meanwhile
        return;
    }
    const auto cards = m_cache->dataAs<CardList>(query_keys::projectItems(m_boardId));
    if (!cards) {
        const auto state = m_cache->state(query_keys::projectItems(m_boardId));
        if (state && state->status == QueryStatus::Error && !state->isFetching())
            finish(tr("The cards of %1 couldn't be loaded to open %2.").arg(m_boardTitle, m_text));
        return;
    }
    const auto matches = [&](const Card &c) {
        return address.kind == GitHubAddress::Kind::Issue ? cardUrlMatches(c.url, address)
                                                          : itemMatches(c.itemId, address);
    };
    if (std::none_of(cards->cbegin(), cards->cend(), matches)) {
        finish(tr("%1 isn't a card of %2.").arg(m_text, m_boardTitle));
        return;
    }
    // The board view may not have taken the cards in yet; it says so when it has.
    if (m_board->projectId() != m_boardId)
        return;
    const CardList shown = m_board->displayedCards();
    const auto card = std::find_if(shown.cbegin(), shown.cend(), matches);
    if (card == shown.cend())
        return;
    // The card is asked for by name: the repository scope and the label filter must not hide it.
    const QString home = m_board->homeRepo();
    if (!m_board->showAllRepos() && !home.isEmpty() &&
        card->sourceRepoFullName.value_or(home).compare(home, Qt::CaseInsensitive) != 0)
        m_board->setShowAllRepos(true);
    if (!m_selection->activeLabels().isEmpty())
        m_selection->clearLabels();
    m_selection->setActiveView(ActiveView::Board);
    const QString itemId = card->itemId;
    finish();
    m_board->openCard(itemId);
}

void AddressOpener::finish(const QString &message)
{
    m_pending.reset();
    if (!message.isEmpty() && m_say)
        m_say(message);
}

} // namespace quorvel
