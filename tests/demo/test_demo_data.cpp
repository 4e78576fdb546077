/*
 * Checks the fresh demo database that buildDemoDatabase produces, its text form and the demo
 * markdown renderer. Every test builds the database from the same fixed kNow, so timestamps and
 * ids compare exactly and two builds are equal. The two lookup helpers find a content or an item
 * by id and end the run on an unknown id. The data-driven pairs cover the relative times, which
 * stored texts are accepted, and markdown rendering case by case.
 */
#include "demo/demo_data.h"
#include "demo/demo_database.h"
#include "demo/demo_markdown.h"

#include <QSet>
#include <QtTest>

using namespace quorvel;

namespace {

// 2024-05-01T12:00:00.000Z
constexpr qint64 kNow = 1714564800000;

// Linear search by id. qFatal ends the run instead of returning, so an unknown id never yields a
// dangling reference.
const DemoContent &contentOf(const DemoDatabase &db, const QString &id)
{
    for (const DemoContent &c : db.contents) {
        if (c.id == id)
            return c;
    }
    qFatal("no content %s", qPrintable(id));
}

// Same lookup as contentOf, over the items.
const DemoItem &itemOf(const DemoDatabase &db, const QString &id)
{
    for (const DemoItem &i : db.items) {
        if (i.id == id)
            return i;
    }
    qFatal("no item %s", qPrintable(id));
}

} // namespace

class TestDemoData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshDatabaseHasTheBoardsAndRepositories()
    {
        const DemoDatabase db = buildDemoDatabase(kNow);
        // Version 1 is the only version demoDatabaseFromText accepts.
        QCOMPARE(db.v, 1);
        QCOMPARE(db.viewer, QStringLiteral("you"));
        // The first id handed out to anything created at run time.
        QCOMPARE(db.nextId, qint64(5000));

        QCOMPARE(db.projects.size(), size_t(2));
        const DemoProject &web = db.projects[0];
        QCOMPARE(web.id, QStringLiteral("PVT_demo_web"));
        QCOMPARE(web.title, QStringLiteral("Website relaunch"));
        QCOMPARE(web.number, 4);
        QCOMPARE(web.repos, QStringList{QStringLiteral("northbank/website")});
        QCOMPARE(web.statusFieldId, QStringLiteral("PVTSSF_demo_web"));
        const DemoProject &app = db.projects[1];
        QCOMPARE(app.id, QStringLiteral("PVT_demo_app"));
        QCOMPARE(app.number, 7);
        QCOMPARE(app.repos, QStringList{QStringLiteral("northbank/ordering-app")});
        // Both boards have the same four lanes, with the same ids, names and colours, in the same
        // order.
        for (const DemoProject &p : db.projects) {
            QStringList lanes;
            for (const DemoOption &o : p.options)
                lanes << o.id + QLatin1Char('=') + o.name + QLatin1Char('/') + o.color;
            QCOMPARE(lanes, (QStringList{"opt_todo=Todo/GRAY", "opt_doing=In progress/YELLOW",
                                         "opt_review=Review/BLUE", "opt_done=Done/GREEN"}));
        }

        QCOMPARE(db.repos.size(), size_t(3));
        QCOMPARE(db.repos[0].nodeId, QStringLiteral("R_demo_website"));
        QCOMPARE(db.repos[0].description, QStringLiteral("The café's new website"));
        QCOMPARE(db.repos[0].labels.size(), size_t(10));
        // labels[6] carries a description while labels[3] has none, so the optional is checked
        // both ways.
        QCOMPARE(db.repos[0].labels[6].name, QStringLiteral("blocked"));
        QCOMPARE(db.repos[0].labels[6].description,
                 std::optional<QString>(QStringLiteral("Waiting on someone else")));
        QVERIFY(!db.repos[0].labels[3].description);
        // The next new issue in the website repository gets number 42, as the conversion in the
        // backend test shows.
        QCOMPARE(db.repos[0].nextNumber, 42);
        QCOMPARE(db.repos[1].id, qint64(9002));
        QCOMPARE(db.repos[1].labels.size(), size_t(2));
        QCOMPARE(db.repos[1].nextNumber, 9);
        QCOMPARE(db.repos[2].nodeId, QStringLiteral("R_demo_ordering-app"));
        QCOMPARE(db.repos[2].labels.size(), size_t(3));
        QCOMPARE(db.repos[2].nextNumber, 13);
    }

    void cardsFollowTheTables()
    {
        const DemoDatabase db = buildDemoDatabase(kNow);
        // One content for each item.
        QCOMPARE(db.contents.size(), size_t(22));
        QCOMPARE(db.items.size(), size_t(22));
        // Contents and items in board order, the draft last.
        QCOMPARE(db.items.front().id, QStringLiteral("PVTI_demo_website_41"));
        QCOMPARE(db.items[17].id, QStringLiteral("PVTI_demo_ordering-app_12"));
        QCOMPARE(db.items.back().id, QStringLiteral("PVTI_demo_draft1"));
        QCOMPARE(db.contents.back().id, QStringLiteral("DI_demo_draft1"));

        // Authors rotate through four people by issue number: number 41 gives 41 % 4 = 1, so
        // "jonas-k".
        const QStringList people{"maya-r", "jonas-k", "priya-s", "sam-o"};
        QStringList pullRequests, drafts;
        for (const DemoContent &c : db.contents) {
            if (c.kind == QLatin1String("PullRequest"))
                pullRequests << c.title;
            if (c.kind == QLatin1String("DraftIssue")) {
                drafts << c.title;
                // The draft has no number, so continue skips the author check that would
                // dereference an empty optional.
                continue;
            }
            QCOMPARE(c.author, people[*c.number % 4]);
        }
        QCOMPARE(pullRequests, QStringList{QStringLiteral("Gallery: swipe between photos")});
        QCOMPARE(drafts, QStringList{QStringLiteral("Ask the bakery for photos of the cakes")});

        for (const DemoItem &item : db.items) {
            const DemoContent &c = contentOf(db, item.contentId);
            // Each item's updatedAt mirrors its content's.
            QCOMPARE(item.updatedAt, c.updatedAt);
            // Drafts carry no state; issues and pull requests are CLOSED exactly when they sit in
            // opt_done, and OPEN otherwise.
            if (c.kind == QLatin1String("DraftIssue"))
                QVERIFY(!c.state);
            else
                QCOMPARE(*c.state, QString::fromLatin1(
                                       item.statusOptionId == QLatin1String("opt_done") ? "CLOSED" : "OPEN"));
        }

        const DemoContent &menu = contentOf(db, QStringLiteral("I_demo_website_34"));
        QCOMPARE(menu.labelIds, (QStringList{"LA_web_feature", "LA_web_content", "LA_web_high"}));
        QCOMPARE(menu.assignees, (QStringList{"maya-r", "jonas-k"}));
        QCOMPARE(menu.repo, std::optional<QString>(QStringLiteral("northbank/website")));
        QCOMPARE(menu.body,
                 QStringLiteral("One page for the full menu, grouped by breakfast, lunch and cakes.\n\n"
                                "- Prices from the till export\n- Allergens shown as small tags\n"
                                "- Print-friendly version for the counter"));
        QCOMPARE(contentOf(db, QStringLiteral("I_demo_brand_8")).labelIds, QStringList{"LA_brand_design"});
        // A card from the brand repository can still belong to the web board.
        QCOMPARE(itemOf(db, QStringLiteral("PVTI_demo_brand_6")).projectId, QStringLiteral("PVT_demo_web"));
        QVERIFY(contentOf(db, QStringLiteral("I_demo_website_39")).assignees.isEmpty());
        QVERIFY(contentOf(db, QStringLiteral("I_demo_website_39")).body.isEmpty());

        const DemoContent &draft = contentOf(db, QStringLiteral("DI_demo_draft1"));
        QCOMPARE(draft.author, QStringLiteral("you"));
        QVERIFY(!draft.repo);
        QVERIFY(!draft.number);
        QCOMPARE(itemOf(db, QStringLiteral("PVTI_demo_draft1")).statusOptionId,
                 std::optional<QString>(QStringLiteral("opt_todo")));
    }

    void timesAreRelativeToNow_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<qint64>("createdAgo");
        QTest::addColumn<qint64>("updatedAgo");
        // created: age days + (number mod 7) hours; updated: touched days + (position mod 5) hours.
        QTest::newRow("first card") << "I_demo_website_41" << 4 * kDayMs + 6 * kHourMs << 1 * kDayMs;
        // Issue 30 at position 7: 30 mod 7 = 2 hours created, and 7 mod 5 = 2 hours updated.
        QTest::newRow("position 7") << "I_demo_website_30" << 21 * kDayMs + 2 * kHourMs
                                    << 3 * kDayMs + 2 * kHourMs;
        // Issue 6 at position 16: 6 mod 7 = 6 hours, and 16 mod 5 = 1 hour.
        QTest::newRow("brand card, position 16")
            << "I_demo_brand_6" << 11 * kDayMs + 6 * kHourMs << 4 * kDayMs + 1 * kHourMs;
        QTest::newRow("second board restarts positions")
            << "I_demo_ordering-app_9" << 4 * kDayMs + 2 * kHourMs << 1 * kDayMs + 2 * kHourMs;
        // The draft has no number, and both of its times are whole days.
        QTest::newRow("draft") << "DI_demo_draft1" << 2 * kDayMs << 2 * kDayMs;
    }

    void timesAreRelativeToNow()
    {
        QFETCH(QString, content);
        QFETCH(qint64, createdAgo);
        QFETCH(qint64, updatedAgo);
        const DemoContent &c = contentOf(buildDemoDatabase(kNow), content);
        // demoTimeText turns a millisecond time into the stored text form, so exact strings are
        // compared.
        QCOMPARE(c.createdAt, demoTimeText(kNow - createdAgo));
        QCOMPARE(c.updatedAt, demoTimeText(kNow - updatedAgo));
    }

    void commentsFollowTheTable()
    {
        const DemoDatabase db = buildDemoDatabase(kNow);
        // Comment ids run consecutively from 1001 to 1010.
        QCOMPARE(db.comments.size(), size_t(10));
        QCOMPARE(db.comments.front().id, qint64(1001));
        QCOMPARE(db.comments.back().id, qint64(1010));
        QCOMPARE(db.comments.back().contentId, QStringLiteral("I_demo_ordering-app_9"));
        const DemoComment &found = db.comments[3];
        QCOMPARE(found.id, qint64(1004));
        QCOMPARE(found.contentId, QStringLiteral("I_demo_website_33"));
        QCOMPARE(found.author, QStringLiteral("sam-o"));
        QCOMPARE(found.createdAt, QStringLiteral("2024-04-30T16:00:00.000Z")); // 20 hours before
        QCOMPARE(found.updatedAt, found.createdAt);
        // commentCount counts the comments whose contentId matches.
        QCOMPARE(db.commentCount(QStringLiteral("I_demo_website_34")), 3);
    }

    void storedTextRoundTrips()
    {
        const DemoDatabase db = buildDemoDatabase(kNow);
        // Converting to text and back must give a database equal to the original, field for field.
        const std::optional<DemoDatabase> back = demoDatabaseFromText(demoDatabaseToText(db));
        QVERIFY(back);
        QVERIFY(*back == db);
    }

    void storedTextMustBeVersionOneWithItems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // The least that is accepted: v exactly the number 1 and items a list.
        QTest::newRow("minimal") << R"({"v":1,"items":[]})" << true;
        QTest::newRow("not JSON") << "{v:1" << false;
        QTest::newRow("a list") << "[1]" << false;
        QTest::newRow("other version") << R"({"v":2,"items":[]})" << false;
        // The version must be a number; the text "1" is rejected.
        QTest::newRow("version as text") << R"({"v":"1","items":[]})" << false;
        QTest::newRow("no version") << R"({"items":[]})" << false;
        QTest::newRow("items not a list") << R"({"v":1,"items":{}})" << false;
        QTest::newRow("no items") << R"({"v":1})" << false;
    }

    void storedTextMustBeVersionOneWithItems()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(demoDatabaseFromText(text).has_value(), valid);
    }

    void markdown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("menu card body")
            << buildDemoDatabase(kNow).contents[4].body
            << "<p>One page for the full menu, grouped by breakfast, lunch and cakes.</p>\n"
               "<ul><li>Prices from the till export</li><li>Allergens shown as small tags</li>"
               "<li>Print-friendly version for the counter</li></ul>";
        QTest::newRow("strong") << "in the footer **and** on the page"
                                << "<p>in the footer <strong>and</strong> on the page</p>";
        QTest::newRow("strong and emphasis with underscores")
            << "__strong__ and _em_"
            << "<p><strong>strong</strong> and <em>em</em></p>";
        QTest::newRow("emphasis") << "*hi* there"
                                  << "<p><em>hi</em> there</p>";
        // Asterisks and underscores inside a word stay literal.
        QTest::newRow("asterisk inside a word") << "snake*case*word"
                                                << "<p>snake*case*word</p>";
        QTest::newRow("underscores inside a word") << "snake_case_word"
                                                   << "<p>snake_case_word</p>";
        // All five HTML special characters are escaped, including both kinds of quote.
        QTest::newRow("html escaped")
            << "<script>alert(\"x\" & 'y')</script>"
            << "<p>&lt;script&gt;alert(&quot;x&quot; &amp; &#39;y&#39;)&lt;/script&gt;</p>";
        // Inside a code span the text is escaped but not formatted further.
        QTest::newRow("code span not rendered further") << "run `**x** <b>` now"
                                                        << "<p>run <code>**x** &lt;b&gt;</code> now</p>";
        QTest::newRow("task boxes") << "- [x] done\n* [ ] open\n+ [X] also"
                                    << "<ul><li>☑ done</li><li>☐ open</li><li>☑ also</li></ul>";
        // A box with nothing after it is kept as literal item text.
        QTest::newRow("box needs a blank after it") << "- [x]"
                                                    << "<ul><li>[x]</li></ul>";
        // Leading spaces are allowed, and both "." and ")" end the number.
        QTest::newRow("numbered list") << "1. one\n  2) two"
                                       << "<ol><li>one</li><li>two</li></ol>";
        // A switch of list kind closes the first list and opens a new one.
        QTest::newRow("list kinds do not mix") << "- a\n1. b"
                                               << "<ul><li>a</li></ul>\n<ol><li>b</li></ol>";
        QTest::newRow("heading") << "## Title *now*\ntext"
                                 << "<h2>Title <em>now</em></h2>\n<p>text</p>";
        // More than six hashes is not a heading.
        QTest::newRow("seven hashes") << "####### x"
                                      << "<p>####### x</p>";
        QTest::newRow("hash without blank") << "#tag"
                                            << "<p>#tag</p>";
        // The language after the fence is dropped, and the indentation inside is kept as written.
        QTest::newRow("code block") << "```js\n<a>\n  **b**\n```\nafter"
                                    << "<pre><code>&lt;a&gt;\n  **b**</code></pre>\n<p>after</p>";
        // An unclosed fence runs to the end of the text, keeping blank lines.
        QTest::newRow("unclosed code block") << "```\nx\n\ny"
                                             << "<pre><code>x\n\ny</code></pre>";
        // The quote marker works with or without a space, and lines in a row join with <br>.
        QTest::newRow("quote") << "> quoted\n>more\nnot"
                               << "<blockquote><p>quoted<br>more</p></blockquote>\n<p>not</p>";
        // CRLF and a lone CR both count as line ends.
        QTest::newRow("line endings") << "one\r\ntwo\rthree"
                                      << "<p>one<br>two<br>three</p>";
        // A line holding only spaces or tabs counts as blank.
        QTest::newRow("blank lines split paragraphs") << "a\n \t\n\nb"
                                                      << "<p>a</p>\n<p>b</p>";
        QTest::newRow("paragraph ends at a list") << "intro\n- item"
                                                  << "<p>intro</p>\n<ul><li>item</li></ul>";
        // The & in the URL is escaped inside href.
        QTest::newRow("link") << "see [the docs](https://example.com/a?b=1&c=2)"
                              << "<p>see <a href=\"https://example.com/a?b=1&amp;c=2\">the docs</a></p>";
        // A link with a non-web scheme is left as plain text.
        QTest::newRow("only web links") << "[x](javascript:alert(1))"
                                        << "<p>[x](javascript:alert(1))</p>";
        // Empty input gives empty output, with no paragraph.
        QTest::newRow("empty") << ""
                               << "";
    }

    void markdown()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(renderDemoMarkdown(text), html);
    }
};

QTEST_GUILESS_MAIN(TestDemoData)
#include "test_demo_data.moc"
