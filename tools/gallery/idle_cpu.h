#pragma once

// The processor time a shown screen takes while nothing happens: the whole process (GUI thread,
// render thread and the rasteriser's threads), over a stretch of idle seconds.

#include <QString>

class QQuickWindow;

namespace quorvel::gallery {

// Lets the event loop idle for `seconds` and prints one line: the name, whether the window was
// the active one, the processor seconds used, and that as a share of one core.
void printIdleCpu(QQuickWindow *window, const QString &name, int seconds);

} // namespace quorvel::gallery
