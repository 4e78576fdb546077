#pragma once

class QQmlEngine;

namespace quorvel {

// Readies an engine for the interface's QML modules: imports from the resources only and the
// Basic controls style, which our components restyle completely. Call before loading QML.
void prepareQmlEngine(QQmlEngine &engine);

} // namespace quorvel
