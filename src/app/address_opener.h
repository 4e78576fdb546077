#pragma once

#include "board/board_address.h"
#include "ui/onboarding/board_address_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace quorvel {

class BoardViewModel;
class QueryCache;
class SelectionState;

// Opens a GitHub address handed to the program (on its command line or by a later start) through
// the program's own selection: a board's address selects that board among the user's boards, its
// card (or an issue's card on the open board) is opened as a click on it would. The board list and
// the board's cards may still be on their way; the address waits for them. What cannot be opened
// is said in words, through `say`.
class AddressOpener : public QObject {
    Q_OBJECT
public:
    AddressOpener(QueryCache *cache, SelectionState *selection, BoardViewModel *board,
                  std::function<void(const QString &)> say, QObject *parent = nullptr);

    // A board missing from the user's list is looked up on GitHub through this (the sidebar's
    // address field), so that an organisation's board the user is not in opens too.
    void setBoardAddress(BoardAddressModel *address) { m_address = address; }

    // A later address replaces one still waiting.
    void open(const QString &address);
    [[nodiscard]] bool waiting() const { return m_pending.has_value(); }

private:
    // Moves the waiting address on as far as the cache allows.
    void advance();
    void finish(const QString &message = {});
    QCoro::Task<> lookUpElsewhere(GitHubAddress address);

    QPointer<QueryCache> m_cache;
    QPointer<SelectionState> m_selection;
    QPointer<BoardViewModel> m_board;
    std::function<void(const QString &)> m_say;
    std::optional<GitHubAddress> m_pending;
    QString m_text;    // the address as given, for messages
    QString m_boardId; // the board selected for it, once found
    QString m_boardTitle;
    bool m_advancing = false; // selecting a board makes the cache speak at once
    QPointer<BoardAddressModel> m_address;
    bool m_lookingUp = false; // on GitHub, for a board missing from the list
    bool m_lookedUp = false;  // and GitHub has answered
    quint64 m_generation = 0; // bumped by every address, so an old lookup's answer is dropped
};

} // namespace quorvel
