#pragma once

#include <QObject>
#include <functional>

namespace quorvel {

class BoardMutations;
class BoardViewModel;
class ChangeQueue;
class ConnectivityMonitor;
class GitHubTransport;
class QueryCache;
class RefreshGate;
class SelectionState;

// The board view over the interface's pieces: the lanes and cards are loaded through `transport`
// with the current token; moves and new cards go through `mutations`, shared with the card panel.
BoardViewModel *createBoardView(QueryCache *cache, SelectionState *selection, ChangeQueue *queue,
                                ConnectivityMonitor *monitor, RefreshGate *gate, GitHubTransport *transport,
                                BoardMutations *mutations, QObject *parent);

} // namespace quorvel
