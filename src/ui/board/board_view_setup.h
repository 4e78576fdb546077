#pragma once

#include <QObject>
#include <functional>

namespace quorvel {

class BoardViewModel;
class ChangeQueue;
class ConnectivityMonitor;
class GitHubTransport;
class QueryCache;
class RefreshGate;
class SelectionState;

// Where the board view's QML document lives.
inline constexpr auto kBoardViewUrl = "qrc:/Quorvel/Board/BoardView.qml";

// The board view over the interface's pieces: the lanes and cards are loaded through `transport`
// with the current token, and moves go through board mutations of its own (no replay scheduler:
// queued moves are sent by the queue's replay, wherever that is started).
BoardViewModel *createBoardView(QueryCache *cache, SelectionState *selection, ChangeQueue *queue,
                                ConnectivityMonitor *monitor, RefreshGate *gate, GitHubTransport *transport,
                                QObject *parent);

} // namespace quorvel
