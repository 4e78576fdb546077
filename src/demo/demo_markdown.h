#pragma once

#include <QString>

namespace quorvel {

// A small Markdown-to-HTML renderer for the demo board, used where GitHub would render Markdown
// (comment HTML and the comment preview). Paragraphs, headings, lists with task boxes, quotes and
// fenced code; inline code, links, strong and emphasis. Everything else comes out escaped.
[[nodiscard]] QString renderDemoMarkdown(const QString &text);

// The inline part alone: code spans, escaping, links, strong and emphasis.
[[nodiscard]] QString renderDemoInline(const QString &text);

// Escapes &, <, >, " and ' for HTML text and attribute values.
[[nodiscard]] QString escapeDemoHtml(const QString &text);

} // namespace quorvel
