#pragma once

#include <QString>

namespace quorvel {

// Turns HTML rendered by GitHub (comment bodies, Markdown previews) into markup that is safe to show
// with Qt's rich text: only ordinary formatting survives, scripts and active content are dropped, and
// links and images keep only addresses that cannot run code. Empty input gives empty output.
[[nodiscard]] QString sanitiseHtml(const QString &html);

} // namespace quorvel
