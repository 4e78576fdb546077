/*
 * Turns Markdown text into HTML in two layers. renderDemoMarkdown splits the text into lines and
 * groups them into blocks, and renderDemoInline renders the text inside each block. Block
 * detection uses the predicates in the anonymous namespace, which share three cached patterns for
 * headings, bullets and numbered items. Each block becomes one HTML fragment, and the fragments
 * are joined with newlines. Inline rendering escapes the text before it adds any tags, and code
 * blocks and code spans are escaped but not rendered further.
 */
#include "demo/demo_markdown.h"

#include <QRegularExpression>
#include <QStringList>

namespace quorvel {

namespace {

const QRegularExpression &headingPattern()
{
    // Capture 1 is the run of hashes and gives the level, and capture 2 is the text after the
    // required whitespace. '#Title' with no space is not a heading, and seven hashes fail the
    // match.
    static const QRegularExpression re(QStringLiteral(R"(^(#{1,6})\s+(.*)$)"));
    return re;
}

const QRegularExpression &bulletPattern()
{
    // Capture 1 is the optional task box mark (a space, x or X) and capture 2 is the item text.
    // Leading indentation is accepted but not kept, so nested items flatten into one list. For
    // example, '- [x] done' gives 'x' and 'done'.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[-*+]\s+(?:\[([ xX])\]\s+)?(.*)$)"));
    return re;
}

const QRegularExpression &numberedPattern()
{
    // Accepts both '1.' and '1)' markers. The written number is dropped, so the HTML list does not
    // keep it.
    static const QRegularExpression re(QStringLiteral(R"(^\s*\d+[.)]\s+(.*)$)"));
    return re;
}

bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

bool opensCode(const QString &line)
{
    // Only a fence at the very start of a line counts, and any text after the backticks is
    // ignored. That means a line such as '```js' also closes an open code block.
    return line.startsWith(QLatin1String("```"));
}

bool isHeading(const QString &line)
{
    return headingPattern().match(line).hasMatch();
}

bool isBullet(const QString &line)
{
    return bulletPattern().match(line).hasMatch();
}

bool isNumbered(const QString &line)
{
    return numberedPattern().match(line).hasMatch();
}

bool isQuote(const QString &line)
{
    // The '>' has to be in the first column; an indented '>' does not start a quote.
    return line.startsWith(QLatin1Char('>'));
}

bool startsOtherBlock(const QString &line)
{
    // Decides where a paragraph ends. A line that would open any other block stops it, so a
    // heading or list directly under text needs no blank line.
    return opensCode(line) || isHeading(line) || isBullet(line) || isNumbered(line) || isQuote(line);
}

QString listItem(const QString &line, bool numbered)
{
    if (numbered)
        return renderDemoInline(numberedPattern().match(line).captured(1));
    const QRegularExpressionMatch m = bulletPattern().match(line);
    QString prefix;
    // An empty capture 1 means there is no task box. A space means the box is unchecked, and x or
    // X means it is checked. The box symbol is put in front of the text before inline rendering,
    // so '- [ ] buy' renders as the unchecked box followed by 'buy'.
    if (m.capturedLength(1) > 0)
        prefix = m.captured(1) == QLatin1String(" ") ? QStringLiteral("☐ ") : QStringLiteral("☑ ");
    return renderDemoInline(prefix + m.captured(2));
}

QString inlineLines(const QStringList &lines)
{
    QStringList rendered;
    rendered.reserve(lines.size());
    for (const QString &line : lines)
        rendered.append(renderDemoInline(line));
    // The lines of one paragraph or quote keep their breaks as <br> instead of being run together.
    return rendered.join(QLatin1String("<br>"));
}

} // namespace

QString escapeDemoHtml(const QString &text)
{
    // '&' must go first. If it were replaced later, the '&' of every entity written here would
    // become '&amp;'.
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

QString renderDemoInline(const QString &text)
{
    // A code span cannot be empty or contain a backtick, so a lone backtick stays as text.
    static const QRegularExpression codeSpan(QStringLiteral("`([^`]+)`"));
    // Only http and https targets become links, and the URL ends at whitespace or ')'. The pattern
    // runs on escaped text, so an '&' in the URL is kept as '&amp;' inside href, which the
    // attribute reads back as '&'.
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]+)\]\((https?://[^\s)]+)\))"));
    static const QRegularExpression strongStars(QStringLiteral(R"(\*\*([^*]+)\*\*)"));
    static const QRegularExpression strongUnderscores(QStringLiteral("__([^_]+)__"));
    // The character before the star (capture 1) must not be a star or a word character, so stars
    // inside a word, as in 'a*b*c', stay literal. '\1' puts that character back in the
    // replacement.
    static const QRegularExpression emStar(QStringLiteral(R"((^|[^*\w])\*([^*\s][^*]*)\*)"));
    static const QRegularExpression emUnderscore(QStringLiteral(R"((^|[^_\w])_([^_\s][^_]*)_)"));
    // Matches the placeholders left for code spans: a NUL, the span's index, and another NUL.
    static const QRegularExpression marker(QStringLiteral("\\x{0}(\\d+)\\x{0}"));

    // Code spans are set aside first so that nothing inside them is rendered further.
    QStringList spans;
    QString out;
    qsizetype last = 0;
    for (auto it = codeSpan.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        // The placeholder contains nothing that escaping or the tag patterns change. For example,
        // 'a `b` c `d`' becomes 'a ', NUL 0 NUL, ' c ', NUL 1 NUL, while spans[0] and spans[1]
        // hold the finished code HTML.
        out += QChar(0) + QString::number(spans.size()) + QChar(0);
        spans.append(QStringLiteral("<code>") + escapeDemoHtml(m.captured(1)) + QStringLiteral("</code>"));
        last = m.capturedEnd();
    }
    out += text.mid(last);

    // Escaping happens before any tags are added. Markup typed by the user therefore shows as
    // text, while the tags added below are real.
    out = escapeDemoHtml(out);
    out.replace(link, QStringLiteral(R"(<a href="\2">\1</a>)"));
    // Strong runs before emphasis so that the doubled stars of '**a**' are used up and are not
    // read as emphasis.
    out.replace(strongStars, QStringLiteral(R"(<strong>\1</strong>)"));
    out.replace(strongUnderscores, QStringLiteral(R"(<strong>\1</strong>)"));
    out.replace(emStar, QStringLiteral(R"(\1<em>\2</em>)"));
    out.replace(emUnderscore, QStringLiteral(R"(\1<em>\2</em>)"));

    if (spans.isEmpty())
        return out;
    QString restored;
    last = 0;
    for (auto it = marker.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        restored += out.mid(last, m.capturedStart() - last);
        const int index = m.captured(1).toInt();
        // An index with no matching span is left in the output as it was. This can happen when the
        // text itself contains NUL, digits, NUL.
        restored += index < spans.size() ? spans.at(index) : m.captured(0);
        last = m.capturedEnd();
    }
    restored += out.mid(last);
    return restored;
}

QString renderDemoMarkdown(const QString &text)
{
    QString normalised = text;
    // CRLF is replaced first so that it becomes one newline instead of two.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = normalised.split(QLatin1Char('\n'));

    QStringList blocks;
    qsizetype i = 0;
    const qsizetype n = lines.size();
    while (i < n) {
        const QString &line = lines.at(i);
        if (isBlank(line)) {
            ++i;
            continue;
        }

        // A fence opens a code block. The lines up to the next fence are kept verbatim and
        // escaped, with no inline rendering, and an unclosed fence runs to the end of the text.
        if (opensCode(line)) {
            QStringList code;
            ++i;
            while (i < n && !opensCode(lines.at(i)))
                code.append(lines.at(i++));
            if (i < n)
                ++i; // the closing fence
            blocks.append(QStringLiteral("<pre><code>") + escapeDemoHtml(code.join(QLatin1Char('\n'))) +
                          QStringLiteral("</code></pre>"));
            continue;
        }

        if (const QRegularExpressionMatch m = headingPattern().match(line); m.hasMatch()) {
            // The tag takes its level from the number of hashes, so '### Plan' gives
            // <h3>Plan</h3>.
            const QString tag = QStringLiteral("h%1").arg(m.capturedLength(1));
            blocks.append(QStringLiteral("<%1>%2</%1>").arg(tag, renderDemoInline(m.captured(2))));
            ++i;
            continue;
        }

        const bool numbered = isNumbered(line) && !isBullet(line);
        if (numbered || isBullet(line)) {
            QString items;
            // A list keeps collecting only lines of its own kind. A blank line matches neither
            // pattern, so a blank line between items splits them into two separate lists.
            while (i < n && (numbered ? isNumbered(lines.at(i)) : isBullet(lines.at(i)))) {
                items += QStringLiteral("<li>") + listItem(lines.at(i), numbered) + QStringLiteral("</li>");
                ++i;
            }
            const auto tag = numbered ? QLatin1String("ol") : QLatin1String("ul");
            blocks.append(QStringLiteral("<%1>%2</%1>").arg(tag, items));
            continue;
        }

        if (isQuote(line)) {
            // Strips the '>' and at most one space after it.
            static const QRegularExpression quoteLead(QStringLiteral(R"(^>\s?)"));
            QStringList quoted;
            while (i < n && isQuote(lines.at(i))) {
                QString content = lines.at(i++);
                content.remove(quoteLead);
                quoted.append(content);
            }
            // All quoted lines form one paragraph joined by <br>. A blank line does not start with
            // '>', so it ends the quote.
            blocks.append(QStringLiteral("<blockquote><p>") + inlineLines(quoted) +
                          QStringLiteral("</p></blockquote>"));
            continue;
        }

        // Any other line starts a paragraph, which runs until a blank line or a line that starts
        // another block.
        QStringList paragraph{line};
        ++i;
        while (i < n && !isBlank(lines.at(i)) && !startsOtherBlock(lines.at(i)))
            paragraph.append(lines.at(i++));
        blocks.append(QStringLiteral("<p>") + inlineLines(paragraph) + QStringLiteral("</p>"));
    }
    return blocks.join(QLatin1Char('\n'));
}

} // namespace quorvel
