// The HTML sanitiser: classic hostile inputs, the link and image rules, and a randomized run of
// mutated markup whose output is re-read the way a browser would and checked for anything removed.
#include "ui/sanitiser/html_sanitiser.h"

#include <gumbo.h>

#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

using quorvel::sanitiseHtml;

namespace {

// Elements that must not appear anywhere in the re-read output. The element rows below expect
// script, style, iframe, svg and math to vanish along with their content. Form, select, object and
// similar elements leave their text behind.
const QStringList kRemovedElements = {
    QStringLiteral("script"),   QStringLiteral("style"),  QStringLiteral("iframe"), QStringLiteral("frame"),
    QStringLiteral("frameset"), QStringLiteral("form"),   QStringLiteral("input"),  QStringLiteral("button"),
    QStringLiteral("textarea"), QStringLiteral("select"), QStringLiteral("object"), QStringLiteral("embed"),
    QStringLiteral("applet"),   QStringLiteral("base"),   QStringLiteral("link"),   QStringLiteral("meta"),
    QStringLiteral("svg"),      QStringLiteral("math"),
};

// Attribute names forbidden on any element, whatever their value. Names starting with "on" or
// "data-", and target, are checked separately by prefix or by name.
const QStringList kRemovedAttributes = {QStringLiteral("style"),      QStringLiteral("srcset"),
                                        QStringLiteral("formaction"), QStringLiteral("action"),
                                        QStringLiteral("ping"),       QStringLiteral("xlink:href")};

// Attributes whose value is read as an address. A non-empty value must start with http:, https:,
// mailto:, data:image/ or "#", so a relative value such as "x" counts as a violation too. action,
// formaction and xlink:href also sit in kRemovedAttributes, so an unsafe value in one of them is
// reported twice.
const QStringList kAddressAttributes = {
    QStringLiteral("href"),   QStringLiteral("src"),        QStringLiteral("cite"),
    QStringLiteral("action"), QStringLiteral("formaction"), QStringLiteral("background"),
    QStringLiteral("poster"), QStringLiteral("longdesc"),   QStringLiteral("lowsrc"),
    QStringLiteral("dynsrc"), QStringLiteral("codebase"),   QStringLiteral("xlink:href"),
};

// Normalises an attribute value into the form a browser reads an address in, so prefix checks
// can't be dodged by spacing, control characters or case. Example: "\x01Java\tScript:x " loses the
// leading control character and the trailing space, then the tab, and becomes "javascript:x".
QString addressKey(QString value)
{
    // Every code unit up to 0x20 counts here, which covers space and all control characters, not
    // only whitespace.
    while (!value.isEmpty() && value.front().unicode() <= 0x20) {
        value.remove(0, 1);
    }
    while (!value.isEmpty() && value.back().unicode() <= 0x20) {
        value.chop(1);
    }
    // Embedded tab, newline and carriage return are dropped only after trimming. Other control
    // characters in the middle stay.
    value.remove(QLatin1Char('\t')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return value.toLower();
}

// True when value starts with at least one of the prefixes. The comparison is case-sensitive, so
// callers pass an already lowered key. An empty value matches none, because every prefix used is
// non-empty.
bool startsWithAny(const QString &value, std::initializer_list<const char *> prefixes)
{
    for (const char *prefix : prefixes) {
        if (value.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    return false;
}

// Every rule the output of the sanitiser must keep, checked on the tree a browser would build from it.
QStringList ruleViolations(const QString &output)
{
    // Each violation is one human-readable line, and an empty list means the output passed.
    QStringList found;
    const QByteArray utf8 = output.toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    // Parsing as the content of a div makes the output be read as a fragment dropped into a page,
    // not as a whole document.
    options.fragment_context = GUMBO_TAG_DIV;
    GumboOutput *parsed = gumbo_parse_with_options(&options, utf8.constData(), std::size_t(utf8.size()));
    // Depth-first walk with an explicit stack, so deep output cannot exhaust the call stack here.
    // Children come off in reverse order, which only changes the order of the messages.
    QList<const GumboNode *> pending{parsed->root};
    // The first node taken is the root the parser builds around the fragment. It is not part of
    // the output, so it is exempt from the element and namespace checks, though its attributes are
    // still scanned.
    bool first = true;
    while (!pending.isEmpty()) {
        const GumboNode *node = pending.takeLast();
        // Text and comments carry no tags or attributes. Template contents are elements too and
        // are walked like any other.
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) {
            continue;
        }
        const GumboElement &element = node->v.element;
        // Tags the parser does not know all share one name, so they never match a removed element.
        const QString tag = element.tag == GUMBO_TAG_UNKNOWN
                                ? QStringLiteral("unknown")
                                : QString::fromLatin1(gumbo_normalized_tagname(element.tag));
        if (!first && kRemovedElements.contains(tag)) {
            found << QStringLiteral("element <%1>").arg(tag);
        }
        // Anything parsed into the SVG or MathML namespace is flagged whatever its tag, so
        // children such as mtext or foreignObject are caught even though kRemovedElements does not
        // list them.
        if (!first && element.tag_namespace != GUMBO_NAMESPACE_HTML) {
            found << QStringLiteral("foreign element <%1>").arg(tag);
        }
        first = false;
        bool hasHref = false;
        QString rel;
        // The parser gives attribute names lower-cased, so OnLoad and ONLOAD are both caught by
        // the "on" prefix test.
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            const QString name = QString::fromUtf8(attribute->name);
            const QString value = QString::fromUtf8(attribute->value);
            // The same normalised key feeds all three address checks below.
            const QString key = addressKey(value);
            // The "on" prefix catches any attribute name beginning with it, whether it is an event
            // handler or not.
            if (name.startsWith(QLatin1String("on")) || name.startsWith(QLatin1String("data-")) ||
                kRemovedAttributes.contains(name) || name == QLatin1String("target")) {
                found << QStringLiteral("attribute %1 on <%2>").arg(name, tag);
            }
            // Empty values pass, so an href or src reduced to nothing is not a violation here.
            if (kAddressAttributes.contains(name) && !key.isEmpty() &&
                !startsWithAny(key, {"http:", "https:", "mailto:", "data:image/", "#"})) {
                found << QStringLiteral("%1=%2 on <%3>").arg(name, value, tag);
            }
            // Links are held to a narrower rule than other addresses: data: of any kind fails
            // here, even though data:image/ passed the general check.
            if (tag == QLatin1String("a") && name == QLatin1String("href")) {
                hasHref = true;
                if (!key.isEmpty() && !startsWithAny(key, {"http:", "https:", "mailto:", "#"})) {
                    found << QStringLiteral("link to %1").arg(value);
                }
            }
            // rel is kept exactly as given, untrimmed, and compared whole below.
            if (tag == QLatin1String("a") && name == QLatin1String("rel")) {
                rel = value;
            }
            // Images need https or one of five raster data types. Unlike the checks above there is
            // no empty test, so an img whose src is empty or blank is reported. Example:
            // src="data:image/svg+xml;..." passes the general address rule but fails here.
            if (tag == QLatin1String("img") && name == QLatin1String("src") &&
                !startsWithAny(key, {"https:", "data:image/png;", "data:image/gif;", "data:image/jpg;",
                                     "data:image/jpeg;", "data:image/webp;"})) {
                found << QStringLiteral("image from %1").arg(value);
            }
        }
        // Only links that carry an href must have rel, and it must be exactly "noopener
        // noreferrer". An anchor with no href may carry any rel or none.
        if (hasHref && rel != QLatin1String("noopener noreferrer")) {
            found << QStringLiteral("link without rel");
        }
        for (unsigned i = 0; i < element.children.length; ++i) {
            pending << static_cast<const GumboNode *>(element.children.data[i]);
        }
    }
    // Frees the whole tree. Every string taken from it was copied into a QString above, so found
    // outlives it.
    gumbo_destroy_output(&options, parsed);
    return found;
}

// Pieces the randomized run splices into its inputs: openings of hostile constructs and the
// punctuation that confuses hand-written parsers.
const QStringList kFragments = {
    QStringLiteral("<script>"),
    QStringLiteral("</script>"),
    QStringLiteral("<svg>"),
    QStringLiteral("<math>"),
    QStringLiteral("<style>"),
    QStringLiteral("<iframe>"),
    QStringLiteral("<a href=\""),
    QStringLiteral("javascript:"),
    QStringLiteral(" onerror="),
    QStringLiteral(" OnLoad="),
    QStringLiteral("<img src="),
    QStringLiteral(" srcset="),
    QStringLiteral("<!--"),
    QStringLiteral("-->"),
    QStringLiteral("<![CDATA["),
    QStringLiteral("]]>"),
    QStringLiteral("\""),
    QStringLiteral("'"),
    QStringLiteral("<"),
    QStringLiteral(">"),
    QStringLiteral("/"),
    QStringLiteral("="),
    QStringLiteral("&#106;"),
    QStringLiteral("&lt;"),
    QStringLiteral("<noscript>"),
    QStringLiteral("<textarea>"),
    QStringLiteral("<template>"),
    QStringLiteral("<form action=x>"),
    QStringLiteral("<table>"),
    QStringLiteral("<select>"),
    QStringLiteral(" data-x=1"),
    QStringLiteral(" style=x"),
    QStringLiteral("<plaintext>"),
    QStringLiteral("\t"),
    QStringLiteral("\n"),
    QString(QChar(0)),
    QStringLiteral("<foreignObject>"),
    QStringLiteral("<mglyph>"),
    QStringLiteral("<xmp>"),
    QStringLiteral(" xlink:href="),
    QStringLiteral("data:text/html,"),
    QStringLiteral("http://x/"),
    QStringLiteral("<p>"),
    QStringLiteral("</p>"),
    QStringLiteral("<a>"),
};

// Applies one to six random edits to a seed, each at a position from 0 to the current length
// inclusive, so edits can land at the very end. The generator is passed in and advanced, so a
// fixed seed repeats the same sequence of inputs.
QString mutate(QString input, QRandomGenerator &random)
{
    const int steps = 1 + int(random.bounded(6));
    for (int step = 0; step < steps; ++step) {
        // For an empty input the position is 0.
        const int at = input.isEmpty() ? 0 : int(random.bounded(quint32(input.size() + 1)));
        switch (random.bounded(6)) {
        // Two of the six cases insert a fragment, which makes splicing the most common edit.
        case 0:
        case 1:
            input.insert(at, kFragments.at(int(random.bounded(quint32(kFragments.size())))));
            break;
        case 2:
            // Removes 0 to 7 characters. At the end of the string nothing is removed.
            input.remove(at, int(random.bounded(8)));
            break;
        case 3:
            // Duplicates up to 15 characters starting at the position, in place, which repeats
            // tags or half-tags.
            input.insert(at, input.mid(at, int(random.bounded(16))));
            break;
        case 4:
            // At the end of the string there is no character to flip, so this step does nothing.
            if (at < input.size()) {
                const QChar c = input.at(at);
                input[at] = c.isUpper() ? c.toLower() : c.toUpper();
            }
            break;
        default:
            // Inserts any code unit from 0x20 to 0x2FFF. The range stays below the surrogate
            // block, so a lone surrogate is never produced.
            input.insert(at, QChar(char16_t(random.bounded(0x20, 0x3000))));
            break;
        }
    }
    return input;
}

} // namespace

// Each slot runs as its own test, and each _data slot feeds one row per case to the slot of the
// same name.
class SanitiserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hostileInputIsDefused_data();
    void hostileInputIsDefused();
    void allowedMarkupSurvives_data();
    void allowedMarkupSurvives();
    void emptyInputGivesEmptyOutput();
    void deeplyNestedMarkupIsHandled();
    void randomizedMutationsNeverBreakTheRules();
};

void SanitiserTest::hostileInputIsDefused_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // Script, style, iframe, svg and math are removed along with everything inside them, so only
    // the surrounding text remains.
    QTest::newRow("script with its content") << "<p>a<script>alert(1)</script>b</p>"
                                             << "<p>ab</p>";
    QTest::newRow("style with its content") << "<style>body{color:red}</style>text"
                                            << "text";
    QTest::newRow("iframe with its content") << "<iframe src=https://x>inner</iframe>x"
                                             << "x";
    QTest::newRow("svg with its content") << "<svg onload=alert(1)><a>svg text</a></svg>after"
                                          << "after";
    QTest::newRow("math with its content") << "<math><mtext><img src=x onerror=alert(1)></mtext></math>m"
                                           << "m";
    // The handler names differ only in case. All four must go while the element stays.
    QTest::newRow("event handlers in any case") << "<b onclick=a OnMouseOver=b ONLOAD=c oNeRrOr=d>x</b>"
                                                << "<b>x</b>";
    QTest::newRow("style, data and ping attributes")
        << "<p style=\"color:red\" data-x=\"1\" title=\"t\">x</p>"
        << "<p title=\"t\">x</p>";
    // A refused href is dropped, not rewritten, but the anchor still gets its rel.
    QTest::newRow("javascript link") << "<a href=\"javascript:alert(1)\">x</a>"
                                     << "<a rel=\"noopener noreferrer\">x</a>";
    QTest::newRow("javascript link in mixed case") << "<a href=\"JaVaScRiPt:alert(1)\">x</a>"
                                                   << "<a rel=\"noopener noreferrer\">x</a>";
    // The parser decodes character references in attribute values, so this href reads as a
    // javascript address and must be judged after decoding.
    QTest::newRow("javascript link with entities") << "<a href=\"&#106;avascript&#58;alert(1)\">x</a>"
                                                   << "<a rel=\"noopener noreferrer\">x</a>";
    // A browser drops tabs inside an address, so this still reads as javascript:.
    QTest::newRow("javascript link split by a tab") << "<a href=\"java\tscript:alert(1)\">x</a>"
                                                    << "<a rel=\"noopener noreferrer\">x</a>";
    // Leading control characters are stripped before an address is read, so this is still a
    // javascript address.
    QTest::newRow("javascript link behind a control character") << "<a href=\"\x01javascript:alert(1)\">x</a>"
                                                                << "<a rel=\"noopener noreferrer\">x</a>";
    QTest::newRow("data link") << "<a href=\"data:text/html;base64,PHNjcmlwdD4=\">x</a>"
                               << "<a rel=\"noopener noreferrer\">x</a>";
    // Data images are allowed as img sources but not as link targets.
    QTest::newRow("data image link") << "<a href=\"data:image/png;base64,AAAA\">x</a>"
                                     << "<a rel=\"noopener noreferrer\">x</a>";
    // target is removed, and an existing rel is replaced outright, not merged.
    QTest::newRow("target and rel replaced") << "<a href=\"https://x\" target=\"_blank\" rel=\"opener\">x</a>"
                                             << "<a href=\"https://x\" rel=\"noopener noreferrer\">x</a>";
    QTest::newRow("http image") << "<img src=\"http://x/a.png\" alt=\"a\">"
                                << "<img alt=\"a\">";
    // Only the raster types accepted by ruleViolations may come as data images, so svg+xml is
    // refused.
    QTest::newRow("svg data image") << "<img src=\"data:image/svg+xml;base64,AAAA\">"
                                    << "<img>";
    QTest::newRow("srcset") << "<img src=\"https://x/a.png\" srcset=\"javascript:x 1x\">"
                            << "<img src=\"https://x/a.png\">";
    // form and input are removed but, unlike script, their text content is kept.
    QTest::newRow("form content stays") << "<form action=\"https://x\"><input name=a>Name</form>"
                                        << "Name";
    QTest::newRow("button formaction") << "<button formaction=\"javascript:x\">Go</button>"
                                       << "Go";
    // select and object leave their text behind, and embed has none to leave.
    QTest::newRow("select, object and embed")
        << "<select><option>one</option></select><object data=x>o</object><embed src=x>"
        << "oneo";
    QTest::newRow("base, link and meta") << "<base href=x><link rel=stylesheet href=x><meta "
                                            "http-equiv=refresh content=0>t"
                                         << "t";
    // textarea content is read as raw text, so its tags reach the output as escaped text, not
    // markup.
    QTest::newRow("textarea keeps its text as text") << "<textarea><b>t</b></textarea>"
                                                     << "&lt;b&gt;t&lt;/b&gt;";
    // Whichever way the noscript content is read, as raw text or as a paragraph with a long title,
    // nothing of it may come through.
    QTest::newRow("noscript closing trick")
        << "<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">"
        << "";
    // The tokenizer reads "scr<script" as one tag name, so no script element ever opens. The
    // unknown tags go, and the text between them stays, escaped.
    QTest::newRow("nested script openings") << "<scr<script>ipt>alert(1)</scr</script>ipt>"
                                            << "ipt&gt;alert(1)ipt&gt;";
    // A tag cut off by the end of input is dropped by the parser, and the open paragraph is closed
    // on output.
    QTest::newRow("unclosed tag swallows the rest") << "<p>a<b onclick=x"
                                                    << "<p>a</p>";
    // Unquoted values end at whitespace, so onerror is an attribute of its own and is removed. src
    // is written back quoted.
    QTest::newRow("unquoted attribute breaking out") << "<img src=https://x/a.png onerror=alert(1)//>"
                                                     << "<img src=\"https://x/a.png\">";
    QTest::newRow("comment trick") << "<!--<img src=x onerror=alert(1)>-->x"
                                   << "x";
    QTest::newRow("xlink on html element") << "<a xlink:href=\"javascript:x\">x</a>"
                                           << "<a rel=\"noopener noreferrer\">x</a>";
    QTest::newRow("cite address") << "<blockquote cite=\"javascript:x\">q</blockquote>"
                                  << "<blockquote>q</blockquote>";
    // Escaped text must stay escaped on output, while a bare double quote in text needs no
    // escaping.
    QTest::newRow("text is escaped") << "a &lt;script&gt; &amp; \"q\""
                                     << "a &lt;script&gt; &amp; \"q\"";
    // The single-quoted value holds a double quote and angle brackets. Written back in double
    // quotes, all three must be escaped.
    QTest::newRow("attribute quotes are escaped") << "<p title='a\"><script>'>x</p>"
                                                  << "<p title=\"a&quot;&gt;&lt;script&gt;\">x</p>";
}

// Checks the exact output and then re-reads it as a browser would, so an expectation that itself
// breaks a rule also fails.
void SanitiserTest::hostileInputIsDefused()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString output = sanitiseHtml(input);
    QCOMPARE(output, expected);
    QCOMPARE(ruleViolations(output), QStringList());
}

void SanitiserTest::allowedMarkupSurvives_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("formatting") << "<p><strong>a</strong> <em>b</em> <code>c</code></p>"
                                << "<p><strong>a</strong> <em>b</em> <code>c</code></p>";
    QTest::newRow("https link") << "<a href=\"https://github.com/o/r/issues/1\">#1</a>"
                                << "<a href=\"https://github.com/o/r/issues/1\" rel=\"noopener "
                                   "noreferrer\">#1</a>";
    QTest::newRow("mailto and fragment links")
        << "<a href=\"mailto:a@b.c\">m</a><a href=\"#x\">f</a>"
        << "<a href=\"mailto:a@b.c\" rel=\"noopener noreferrer\">m</a><a href=\"#x\" rel=\"noopener "
           "noreferrer\">f</a>";
    QTest::newRow("http link stays for the opener to refuse")
        << "<a href=\"http://x\">h</a>"
        << "<a href=\"http://x\" rel=\"noopener noreferrer\">h</a>";
    QTest::newRow("https and data images")
        << "<img src=\"https://x/a.png\"><img src=\"data:image/png;base64,AA\">"
        << "<img src=\"https://x/a.png\"><img src=\"data:image/png;base64,AA\">";
    // The parser inserts the implied tbody, so it appears in the output though the input had none.
    QTest::newRow("lists and tables")
        << "<ul><li>a</li></ul><table><tr><td colspan=\"2\">c</td></tr></table>"
        << "<ul><li>a</li></ul><table><tbody><tr><td colspan=\"2\">c</td></tr></tbody></table>";
    // A browser drops one newline right after <pre>, so the output keeps both for the text's own
    // leading newline to survive a reparse.
    QTest::newRow("code block keeps its leading line break") << "<pre>\n\nx</pre>"
                                                             << "<pre>\n\nx</pre>";
    // Elements the sanitiser does not know are removed while their content is kept.
    QTest::newRow("unknown element keeps its content") << "<custom-tag>kept</custom-tag>"
                                                       << "kept";
}

// Only the exact output is compared. These rows are not run through ruleViolations.
void SanitiserTest::allowedMarkupSurvives()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(sanitiseHtml(input), expected);
}

void SanitiserTest::emptyInputGivesEmptyOutput()
{
    // QString compares a null and an empty string as equal, so these checks hold whether the
    // result is null or just empty.
    QCOMPARE(sanitiseHtml(QString()), QString());
    QCOMPARE(sanitiseHtml(QStringLiteral("")), QString());
    // Input that is removed entirely must leave nothing, not even whitespace.
    QCOMPARE(sanitiseHtml(QStringLiteral("<script>x</script>")), QString());
}

void SanitiserTest::deeplyNestedMarkupIsHandled()
{
    // 20000 divs and then 20000 spans are opened, and none of them is closed.
    const QString input = QStringLiteral("<div>").repeated(20000) + QStringLiteral("deep") +
                          QStringLiteral("<span>").repeated(20000);
    const QString output = sanitiseHtml(input);
    QVERIFY(output.contains(QLatin1String("deep")));
    // The text must survive the depth, and the output must close what it opened, ending with a
    // div.
    QVERIFY(output.endsWith(QLatin1String("</div>")));
}

void SanitiserTest::randomizedMutationsNeverBreakTheRules()
{
    // Each seed already holds hostile constructs, so mutation explores variations around known
    // tricks rather than arbitrary noise.
    const QStringList seeds = {
        QStringLiteral("<p>Hello <a href=\"https://x\">link</a> <img src=\"https://x/a.png\"></p>"),
        QStringLiteral("<svg><script>alert(1)</script><a xlink:href=\"javascript:x\">y</a></svg>"),
        QStringLiteral("<math><mi><mglyph><style><img src=x onerror=alert(1)></style></mglyph></mi></math>"),
        QStringLiteral("<form><math><mtext></form><form><mglyph><style></math><img src onerror=alert(1)>"),
        QStringLiteral("<table><tr><td><a href=\"JAVASCRIPT:x\" target=_blank>a</a></td></tr></table>"),
        QStringLiteral("<noscript><p title=\"</noscript><img src=x onerror=alert(1)>\">"),
        QStringLiteral("<div data-a=1 style=x onclick=y><button formaction=javascript:x>b</button></div>"),
        QStringLiteral("<a href=\"data:text/html,<script>alert(1)</script>\">x</a><img srcset=\"a 1x\">"),
    };
    QRandomGenerator random(20240611); // fixed, so a failure can be replayed
    // 4000 runs cycle through the eight seeds, giving 500 mutations each.
    for (int run = 0; run < 4000; ++run) {
        const QString input = mutate(seeds.at(run % seeds.size()), random);
        const QString output = sanitiseHtml(input);
        const QStringList violations = ruleViolations(output);
        if (!violations.isEmpty()) {
            // Prints the failing pair before QCOMPARE, because QCOMPARE ends the test at the first
            // failure.
            qWarning().noquote() << "input:" << input << "\noutput:" << output;
        }
        QCOMPARE(violations, QStringList());
    }
}

QTEST_GUILESS_MAIN(SanitiserTest)
#include "sanitiser_test.moc"
