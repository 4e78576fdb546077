// The demo's GraphQL answers as pure functions over a database: the shapes the program's
// documents ask for, the changes they make, and GitHub's refusals.
#include "demo_test_support.h"

#include <QtTest>

using namespace quorvel;
using namespace quorvel::demo_test;

// Each test builds its own database from kBuilt and calls the demo's answer functions on it
// directly, so no test sees another's changes.
class TestDemoOperations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every document the program sends must yield its own name; the extra rows cover spacing,
    // anonymous operations and near-miss keywords.
    void operationNames_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("name");
        for (const auto &[name, document] : gql::allDocuments())
            QTest::newRow(qPrintable(name)) << document << name;
        // Several spaces between the keyword and the name still give the name.
        QTest::newRow("extra blanks") << "mutation   AddDraftIssue($x: ID!) {}"
                                      << "AddDraftIssue";
        // A query keyword with no name gives an empty name.
        QTest::newRow("anonymous") << "query { viewer { login } }"
                                   << "";
        QTest::newRow("no keyword") << "{ viewer { login } }"
                                    << "";
        // "subquery" contains "query" but not as a whole word, so no name is found.
        QTest::newRow("not a whole word") << "subquery Foo { x }"
                                          << "";
        // A comment line before the keyword is skipped.
        QTest::newRow("comment before") << "# hello\nquery GetViewer { viewer { login } }"
                                        << "GetViewer";
    }

    void operationNames()
    {
        QFETCH(QString, document);
        QFETCH(QString, name);
        QCOMPARE(demoOperationName(document), name);
    }

    // Listing the viewer's boards changes nothing; the answer is a single page with both demo
    // boards and their sample items.
    void boardListHasEveryBoard()
    {
        DemoDatabase db = buildDemoDatabase(kBuilt);
        const DemoOutcome outcome =
            answerDemoGraphql(db, gql::listViewerBoards(), vars({{"after", QJsonValue::Null}}), kNow);
        QVERIFY(!outcome.changed);
        const QJsonObject viewer = outcome.answer["viewer"].toObject();
        QCOMPARE(viewer["login"].toString(), QStringLiteral("you"));
        const QJsonObject page = viewer["projectsV2"].toObject();
        // One page holds everything: no next page and a null end cursor.
        QCOMPARE(page["pageInfo"].toObject(),
                 QJsonObject({{"hasNextPage", false}, {"endCursor", QJsonValue::Null}}));
        const QJsonArray projects = page["nodes"].toArray();
        QCOMPARE(projects.size(), 2);
        const QJsonObject web = projects[0].toObject();
        QCOMPARE(web["id"].toString(), QStringLiteral("PVT_demo_web"));
        QCOMPARE(web["title"].toString(), QStringLiteral("Website relaunch"));
        QCOMPARE(web["number"].toInt(), 4);
        QCOMPARE(web["url"].toString(), QString());
        // toBool(true) makes a missing key read as true, so this passes only if "closed" is
        // present and false.
        QCOMPARE(web["closed"].toBool(true), false);
        QCOMPARE(
            web["repositories"]["nodes"].toArray(),
            QJsonArray({QJsonObject{{"name", "website"}, {"owner", QJsonObject{{"login", "northbank"}}}}}));
        // The web board's sample items include a card from the brand repository (index 15) and a
        // pull request (index 8).
        const QJsonArray samples = web["items"]["nodes"].toArray();
        QCOMPARE(samples.size(), 18);
        QCOMPARE(samples[15]["content"]["repository"]["name"].toString(), QStringLiteral("brand"));
        QCOMPARE(samples[8]["content"]["__typename"].toString(), QStringLiteral("PullRequest"));
        // The draft has no repository.
        QCOMPARE(samples[17]["content"].toObject(), QJsonObject({{"__typename", "DraftIssue"}}));
        // The second board, the ordering app, carries 4 sample items.
        QCOMPARE(projects[1]["items"]["nodes"].toArray().size(), 4);
    }

    // These documents have "{ x }" as their selection, yet get full answers: the demo answers by
    // operation name and ignores the selection.
    void otherReadOperations()
    {
        DemoDatabase db = buildDemoDatabase(kBuilt);
        const QJsonValue viewer = ask(db, QStringLiteral("query GetViewer { viewer { login } }"));
        QCOMPARE(viewer["viewer"].toObject(),
                 QJsonObject({{"login", "you"}, {"avatarUrl", ""}, {"name", "Demo"}}));
        const QJsonArray mine =
            ask(db, QStringLiteral("query ListUserProjects { x }"))["user"]["projectsV2"]["nodes"].toArray();
        QCOMPARE(mine.size(), 2);
        QCOMPARE(mine[1].toObject(), QJsonObject({{"id", "PVT_demo_app"},
                                                  {"title", "Ordering app"},
                                                  {"number", 7},
                                                  {"url", ""},
                                                  {"closed", false}}));
        // The owner and repository are given in mixed case and still resolve to the ordering app's
        // board.
        const QJsonArray linked =
            ask(db, QStringLiteral("query ListRepoProjects { x }"),
                vars({{"owner", "NorthBank"}, {"repo", "Ordering-App"}}))["repository"]["projectsV2"]["nodes"]
                .toArray();
        QCOMPARE(linked.size(), 1);
        QCOMPARE(linked[0]["id"].toString(), QStringLiteral("PVT_demo_app"));

        // The website repository has 10 labels, all on one page.
        const QJsonValue labels =
            ask(db, gql::listRepoLabels(),
                vars({{"owner", "northbank"}, {"repo", "website"}, {"after", QJsonValue::Null}}));
        const QJsonArray nodes = labels["repository"]["labels"]["nodes"].toArray();
        QCOMPARE(nodes.size(), 10);
        QCOMPARE(nodes[1].toObject(),
                 QJsonObject({{"id", "LA_web_bug"}, {"name", "bug"}, {"color", "d73a4a"}}));
        // toBool(true) fails the check if hasNextPage is missing.
        QCOMPARE(labels["repository"]["labels"]["pageInfo"]["hasNextPage"].toBool(true), false);
    }

    // Fields come back in a fixed order: title, assignees, status, labels; the status field is
    // third, not first.
    void projectFieldsGiveTheStatusLanes()
    {
        DemoDatabase db = buildDemoDatabase(kBuilt);
        const QJsonArray fields =
            ask(db, gql::getProjectFields(), vars({{"projectId", "PVT_demo_app"}}))["node"]["fields"]["nodes"]
                .toArray();
        QStringList shape;
        for (const QJsonValue &f : fields)
            shape << f["id"].toString() + QLatin1Char(' ') + f["name"].toString() + QLatin1Char(' ') +
                         f["dataType"].toString();
        QCOMPARE(shape,
                 (QStringList{"PVT_demo_app_title Title TITLE", "PVT_demo_app_assignees Assignees ASSIGNEES",
                              "PVTSSF_demo_app Status SINGLE_SELECT", "PVT_demo_app_labels Labels LABELS"}));
        // The status field carries 4 options, one per lane.
        QCOMPARE(fields[2]["options"].toArray().size(), 4);
        QCOMPARE(fields[2]["options"][1].toObject(),
                 QJsonObject({{"id", "opt_doing"}, {"name", "In progress"}, {"color", "YELLOW"}}));
        // chooseStatusField picks the single-select Status field even though it is not the first
        // field.
        QCOMPARE(chooseStatusField(fields)["id"].toString(), QStringLiteral("PVTSSF_demo_app"));
    }

    // Items come back in the shape the program's document expects, including nested authors,
    // labels, assignees, comment totals and field values.
    void projectItemsHaveTheProgramsShape()
    {
        DemoDatabase db = buildDemoDatabase(kBuilt);
        const QJsonValue answer = ask(db, gql::getProjectItems(), vars({{"projectId", "PVT_demo_web"}}));
        // toBool(true) fails the check if hasNextPage is missing.
        QCOMPARE(answer["node"]["items"]["pageInfo"]["hasNextPage"].toBool(true), false);
        QVERIFY(answer["node"]["items"]["pageInfo"]["endCursor"].isNull());
        const QJsonArray items = answer["node"]["items"]["nodes"].toArray();
        QCOMPARE(items.size(), 18);

        // Item 4 of the web board is issue 34, which sits in the In progress lane.
        const QJsonObject menu = items[4].toObject();
        QCOMPARE(menu["id"].toString(), QStringLiteral("PVTI_demo_website_34"));
        QCOMPARE(menu["type"].toString(), QStringLiteral("ISSUE"));
        // Timestamps carry milliseconds and a trailing Z.
        QCOMPARE(menu["updatedAt"].toString(), QStringLiteral("2024-04-30T08:00:00.000Z"));
        const QJsonObject content = menu["content"].toObject();
        QCOMPARE(content["__typename"].toString(), QStringLiteral("Issue"));
        QCOMPARE(content["id"].toString(), QStringLiteral("I_demo_website_34"));
        QCOMPARE(content["number"].toInt(), 34);
        QCOMPARE(content["state"].toString(), QStringLiteral("OPEN"));
        QCOMPARE(content["url"].toString(), QString());
        QCOMPARE(content["author"].toObject(), QJsonObject({{"login", "priya-s"}, {"avatarUrl", ""}}));
        QCOMPARE(content["repository"].toObject(),
                 QJsonObject({{"name", "website"}, {"owner", QJsonObject{{"login", "northbank"}}}}));
        QCOMPARE(labelNames(content["labels"]), (QStringList{"feature", "content", "high"}));
        QCOMPARE(content["assignees"]["nodes"][1].toObject(),
                 QJsonObject({{"login", "jonas-k"}, {"avatarUrl", ""}}));
        QCOMPARE(content["comments"]["totalCount"].toInt(), 3);
        // The only field value on the item is its status, with the option and its field both
        // named.
        QCOMPARE(
            menu["fieldValues"]["nodes"].toArray(),
            QJsonArray({QJsonObject{{"__typename", "ProjectV2ItemFieldSingleSelectValue"},
                                    {"optionId", "opt_doing"},
                                    {"name", "In progress"},
                                    {"field", QJsonObject{{"id", "PVTSSF_demo_web"}, {"name", "Status"}}}}}));

        // A pull request's state comes under the alias the document asks for.
        const QJsonObject gallery = items[8]["content"].toObject();
        QCOMPARE(items[8]["type"].toString(), QStringLiteral("PULL_REQUEST"));
        QCOMPARE(gallery["prState"].toString(), QStringLiteral("OPEN"));
        // Under the alias, the plain "state" key is absent.
        QVERIFY(!gallery.contains("state"));

        // The draft's content has no repository, number or labels, and its creator is the viewer.
        const QJsonObject draft = items[17].toObject();
        QCOMPARE(draft["type"].toString(), QStringLiteral("DRAFT_ISSUE"));
        QCOMPARE(draft["content"].toObject(),
                 QJsonObject({{"__typename", "DraftIssue"},
                              {"id", "DI_demo_draft1"},
                              {"title", "Ask the bakery for photos of the cakes"},
                              {"body", ""},
                              {"createdAt", "2024-04-29T12:00:00.000Z"},
                              {"updatedAt", "2024-04-29T12:00:00.000Z"},
                              {"creator", QJsonObject{{"login", "you"}, {"avatarUrl", ""}}}}));
    }

    // Each row is a document, its variables, and the status and text the demo must refuse it with.
    void refusalsLeaveTheDatabaseAlone_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QJsonObject>("variables");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // Messages shared by several rows.
        const QString noNode = QStringLiteral("Could not resolve to a node with the global id.");
        const QString noProject = QStringLiteral("Could not resolve to a ProjectV2.");
        const QString noItem = QStringLiteral("Could not resolve to a ProjectV2Item.");
        const QString blank = QStringLiteral("Title can't be blank.");

        QTest::newRow("fields of an unknown project")
            << gql::getProjectFields() << vars({{"projectId", "PVT_x"}}) << 404 << noNode;
        QTest::newRow("items of an unknown project")
            << gql::getProjectItems() << vars({{"projectId", "PVT_x"}}) << 404 << noNode;
        // An unknown repository gives a plain "Not Found" rather than a resolve message.
        QTest::newRow("labels of an unknown repository")
            << gql::listRepoLabels() << vars({{"owner", "northbank"}, {"repo", "nope"}}) << 404
            << "Not Found";
        QTest::newRow("move on an unknown project")
            << gql::updateItemStatus()
            << vars({{"projectId", "PVT_x"}, {"itemId", "PVTI_demo_website_41"}, {"optionId", "opt_done"}})
            << 404 << noProject;
        // The board exists and the item is on it, but the option does not belong to the status
        // field.
        QTest::newRow("move to a foreign option")
            << gql::updateItemStatus()
            << vars(
                   {{"projectId", "PVT_demo_web"}, {"itemId", "PVTI_demo_website_41"}, {"optionId", "opt_x"}})
            << 422 << "The single select option Id does not belong to the field.";
        // The item exists but on the ordering app's board, so it is reported as an unknown project
        // item.
        QTest::newRow("move an item of another board") << gql::updateItemStatus()
                                                       << vars({{"projectId", "PVT_demo_web"},
                                                                {"itemId", "PVTI_demo_ordering-app_12"},
                                                                {"optionId", "opt_done"}})
                                                       << 404 << noItem;
        // A title of spaces and a newline counts as blank.
        QTest::newRow("blank title")
            << gql::updateIssue()
            << vars({{"issueId", "I_demo_website_41"}, {"title", "  \n"}, {"body", "new"}}) << 422 << blank;
        // A draft id is not accepted as an issue id.
        QTest::newRow("issue edit of a draft")
            << gql::updateIssue() << vars({{"issueId", "DI_demo_draft1"}, {"title", "x"}}) << 404 << noNode;
        // Drafts accept edits but not a closed state.
        QTest::newRow("closing a draft")
            << gql::updateDraftIssue()
            << vars({{"draftIssueId", "DI_demo_draft1"}, {"title", "x"}, {"state", "CLOSED"}}) << 422
            << "A draft can't be closed.";
        // An issue id is not accepted as a draft id.
        QTest::newRow("draft edit of an issue")
            << gql::updateDraftIssue() << vars({{"draftIssueId", "I_demo_website_41"}, {"body", "x"}}) << 404
            << noNode;
        // An issue id is not accepted as a pull request id.
        QTest::newRow("pull request edit of an issue")
            << QStringLiteral("mutation UpdatePullRequest { x }")
            << vars({{"pullRequestId", "I_demo_website_41"}, {"title", "x"}}) << 404 << noNode;
        // A blank title and a missing title are refused with the same message.
        QTest::newRow("blank draft") << gql::addDraftIssue()
                                     << vars({{"projectId", "PVT_demo_web"}, {"title", " "}}) << 422 << blank;
        QTest::newRow("draft without title")
            << gql::addDraftIssue() << vars({{"projectId", "PVT_demo_web"}}) << 422 << blank;
        QTest::newRow("draft on an unknown board")
            << gql::addDraftIssue() << vars({{"projectId", "PVT_x"}, {"title", "x"}}) << 404 << noProject;
        QTest::newRow("convert an unknown item")
            << gql::convertDraftIssue() << vars({{"itemId", "PVTI_x"}, {"repositoryId", "R_demo_website"}})
            << 404 << noItem;
        // Only a draft item can be converted; an issue item is refused with 422.
        QTest::newRow("convert an issue")
            << gql::convertDraftIssue()
            << vars({{"itemId", "PVTI_demo_website_41"}, {"repositoryId", "R_demo_website"}}) << 422
            << "Only draft issues can be converted.";
        QTest::newRow("convert into an unknown repository")
            << gql::convertDraftIssue() << vars({{"itemId", "PVTI_demo_draft1"}, {"repositoryId", "R_x"}})
            << 404 << "Could not resolve to a Repository.";
        // The item exists but belongs to the web board, not to the board named.
        QTest::newRow("delete an item of another board")
            << gql::deleteProjectItem()
            << vars({{"projectId", "PVT_demo_app"}, {"itemId", "PVTI_demo_website_41"}}) << 404 << noItem;
        QTest::newRow("delete an unknown issue")
            << gql::deleteIssue() << vars({{"issueId", "I_x"}}) << 404 << noNode;
        // I_demo_website_29 is a pull request, which deleteIssue refuses.
        QTest::newRow("delete a pull request")
            << gql::deleteIssue() << vars({{"issueId", "I_demo_website_29"}}) << 422
            << "Only issues can be deleted.";
        // One valid and one foreign label in the same call: the whole call is refused, and the
        // valid label is not added either.
        QTest::newRow("label of another repository")
            << gql::addLabels()
            << vars({{"labelableId", "I_demo_website_41"},
                     {"labelIds", QJsonArray{"LA_web_bug", "LA_brand_print"}}})
            << 404 << "Could not resolve to a Label.";
        QTest::newRow("labels of an unknown node")
            << gql::removeLabels() << vars({{"labelableId", "I_x"}, {"labelIds", QJsonArray{"LA_web_bug"}}})
            << 404 << noNode;
        // An operation name the demo does not handle is refused with 400.
        QTest::newRow("another GitHub feature")
            << QStringLiteral(
                   "query SearchRepositories($q: String!) { search(query: $q) { repositoryCount } }")
            << QJsonObject() << 400 << "This isn't available on the demo board.";
        // With no operation name there is nothing to dispatch on, so the same 400 refusal follows.
        QTest::newRow("no operation name") << QStringLiteral("{ viewer { login } }") << QJsonObject() << 400
                                           << "This isn't available on the demo board.";
    }

    // The whole database is compared with a copy taken before the call, so a refusal that left any
    // partial write behind would fail here.
    void refusalsLeaveTheDatabaseAlone()
    {
        QFETCH(QString, document);
        QFETCH(QJsonObject, variables);
        QFETCH(int, status);
        QFETCH(QString, text);
        DemoDatabase db = buildDemoDatabase(kBuilt);
        const DemoDatabase before = db;
        const std::optional<Refusal> refusal =
            refusalOf([&] { (void)answerDemoGraphql(db, document, variables, kNow); });
        QVERIFY(refusal);
        QCOMPARE(refusal->status, status);
        QCOMPARE(refusal->text, text);
        QVERIFY(db == before);
    }

    // One counter serves every new id: the draft takes 5000 for both its item and its content, the
    // comment takes 5001, and the counter ends at 5002.
    void newDraftThenComment()
    {
        DemoDatabase db = buildDemoDatabase(kBuilt);
        const DemoOutcome added = answerDemoGraphql(
            db, gql::addDraftIssue(),
            vars({{"projectId", "PVT_demo_web"}, {"title", "Menu photos"}, {"body", "Soon"}}), kNow);
        QVERIFY(added.changed);
        const QJsonObject item = added.answer["addProjectV2DraftIssue"]["projectItem"].toObject();
        QCOMPARE(item["id"].toString(), QStringLiteral("PVTI_demo5000"));
        QCOMPARE(item["type"].toString(), QStringLiteral("DRAFT_ISSUE"));
        QCOMPARE(item["content"]["id"].toString(), QStringLiteral("DI_demo5000"));
        QCOMPARE(item["content"]["body"].toString(), QStringLiteral("Soon"));
        // Creation times come from the kNow passed to the answer, shown as kNowText.
        QCOMPARE(item["content"]["createdAt"].toString(), kNowText);
        QCOMPARE(item["content"]["creator"]["login"].toString(), QStringLiteral("you"));

        // At the end of the board, in no lane.
        const QJsonArray items = itemsOf(db, QStringLiteral("PVT_demo_web"));
        QCOMPARE(items.size(), 19);
        QCOMPARE(items.last()["id"].toString(), QStringLiteral("PVTI_demo5000"));
        // A new draft has no field values, so it sits in no lane.
        QCOMPARE(items.last()["fieldValues"]["nodes"].toArray().size(), 0);

        // Comments go through the REST path; the body is rendered from markdown and the issue's
        // updatedAt moves to now.
        const QJsonValue comment =
            rest(db, QStringLiteral("POST"), QStringLiteral("/repos/northbank/website/issues/41/comments"),
                 QJsonObject{{"body", "Asked **today**"}});
        QCOMPARE(comment["id"].toInt(), 5001);
        QCOMPARE(comment["user"]["login"].toString(), QStringLiteral("you"));
        QCOMPARE(comment["body_html"].toString(), QStringLiteral("<p>Asked <strong>today</strong></p>"));
        QCOMPARE(comment["created_at"].toString(), kNowText);
        QCOMPARE(db.content(QStringLiteral("I_demo_website_41"))->updatedAt, kNowText);
        QCOMPARE(db.nextId, qint64(5002));
    }

    // Converting keeps the item id and replaces the draft with issue 42 of the website repository,
    // whose next number then moves to 43.
    void convertingADraftMakesAnIssue()
    {
        DemoDatabase db = buildDemoDatabase(kBuilt);
        (void)ask(db, gql::addDraftIssue(), vars({{"projectId", "PVT_demo_web"}, {"title", "Menu photos"}}));
        const QJsonValue item =
            ask(db, gql::convertDraftIssue(),
                vars({{"itemId", "PVTI_demo5000"},
                      {"repositoryId", "R_demo_website"}}))["convertProjectV2DraftIssueItemToIssue"]["item"]
                .toObject();
        QCOMPARE(item["id"].toString(), QStringLiteral("PVTI_demo5000"));
        QCOMPARE(item["type"].toString(), QStringLiteral("ISSUE"));
        QCOMPARE(item["content"]["id"].toString(), QStringLiteral("I_demo42_5001"));
        QCOMPARE(item["content"]["number"].toInt(), 42);
        QCOMPARE(item["content"]["state"].toString(), QStringLiteral("OPEN"));
        QCOMPARE(item["content"]["title"].toString(), QStringLiteral("Menu photos"));
        QCOMPARE(item["content"]["author"]["login"].toString(), QStringLiteral("you"));
        QCOMPARE(db.repoByFullName(QStringLiteral("northbank/website"))->nextNumber, 43);
        // The draft content is gone once the issue replaces it.
        QVERIFY(!db.content(QStringLiteral("DI_demo5000")));

        const QJsonObject node =
            itemNode(db, QStringLiteral("PVT_demo_web"), QStringLiteral("PVTI_demo5000"));
        QCOMPARE(node["type"].toString(), QStringLiteral("ISSUE"));
        QCOMPARE(node["updatedAt"].toString(), kNowText);
        QCOMPARE(node["content"]["repository"]["name"].toString(), QStringLiteral("website"));
        // The new issue takes comments like any other.
        QVERIFY(rest(db, "POST", "/repos/northbank/website/issues/42/comments", QJsonObject{{"body", "x"}})
                    .isObject());
    }

    // Edits apply only the fields given and stamp updatedAt on both the content and its board
    // item.
    void editsAndMoves()
    {
        DemoDatabase db = buildDemoDatabase(kBuilt);
        // I_demo_website_29 is a pull request, yet updateIssue edits it; the missing title leaves
        // the old title in place.
        const QJsonValue edited = ask(db, gql::updateIssue(),
                                      updateIssueVariables(QStringLiteral("I_demo_website_29"),
                                                           IssueEdit{std::nullopt, QStringLiteral("New body"),
                                                                     QStringLiteral("CLOSED")}));
        QCOMPARE(edited["updateIssue"]["issue"].toObject(),
                 QJsonObject({{"id", "I_demo_website_29"},
                              {"title", "Gallery: swipe between photos"},
                              {"body", "New body"},
                              {"state", "CLOSED"}}));
        const QJsonObject gallery =
            itemNode(db, QStringLiteral("PVT_demo_web"), QStringLiteral("PVTI_demo_website_29"));
        // A closed state shows on the board item as the pull request's prState.
        QCOMPARE(gallery["content"]["prState"].toString(), QStringLiteral("CLOSED"));
        QCOMPARE(gallery["content"]["updatedAt"].toString(), kNowText);
        QCOMPARE(gallery["updatedAt"].toString(), kNowText);

        // A state GitHub does not know is ignored; the rest of the edit goes through.
        (void)ask(db, gql::updateIssue(),
                  vars({{"issueId", "I_demo_website_41"}, {"title", "T"}, {"state", "MERGED"}}));
        QCOMPARE(db.content(QStringLiteral("I_demo_website_41"))->title, QStringLiteral("T"));
        // The unknown state leaves the issue open.
        QCOMPARE(*db.content(QStringLiteral("I_demo_website_41"))->state, QStringLiteral("OPEN"));

        // Only the body changes; the draft keeps its title.
        const QJsonValue draft = ask(db, gql::updateDraftIssue(),
                                     vars({{"draftIssueId", "DI_demo_draft1"}, {"body", "Cakes on Friday"}}));
        QCOMPARE(draft["updateProjectV2DraftIssue"]["draftIssue"].toObject(),
                 QJsonObject({{"id", "DI_demo_draft1"},
                              {"title", "Ask the bakery for photos of the cakes"},
                              {"body", "Cakes on Friday"}}));

        // UpdatePullRequest reopens the pull request closed above.
        const QJsonValue pr = ask(db, QStringLiteral("mutation UpdatePullRequest { x }"),
                                  vars({{"pullRequestId", "I_demo_website_29"}, {"state", "OPEN"}}));
        QCOMPARE(pr["updatePullRequest"]["pullRequest"]["state"].toString(), QStringLiteral("OPEN"));

        // fieldId is not checked: an arbitrary value still moves the item on the board's status
        // field.
        const QJsonValue moved = ask(db, gql::updateItemStatus(),
                                     vars({{"projectId", "PVT_demo_web"},
                                           {"itemId", "PVTI_demo_draft1"},
                                           {"fieldId", "anything"},
                                           {"optionId", "opt_review"}}));
        QCOMPARE(moved["updateProjectV2ItemFieldValue"]["projectV2Item"]["id"].toString(),
                 QStringLiteral("PVTI_demo_draft1"));
        const QJsonObject node =
            itemNode(db, QStringLiteral("PVT_demo_web"), QStringLiteral("PVTI_demo_draft1"));
        QCOMPARE(node["fieldValues"]["nodes"][0]["optionId"].toString(), QStringLiteral("opt_review"));
        QCOMPARE(node["updatedAt"].toString(), kNowText);
    }

    // Adding a label already present does not duplicate it, and removing an id the issue lacks is
    // not refused.
    void labelsAreAddedOnceAndRemoved()
    {
        DemoDatabase db = buildDemoDatabase(kBuilt);
        const QJsonValue added = ask(db, gql::addLabels(),
                                     vars({{"labelableId", "I_demo_website_41"},
                                           {"labelIds", QJsonArray{"LA_web_bug", "LA_web_feature"}}}));
        const QJsonObject labelable = added["addLabelsToLabelable"]["labelable"].toObject();
        QCOMPARE(labelable["id"].toString(), QStringLiteral("I_demo_website_41"));
        // feature was already there, so only bug is appended, after medium.
        QCOMPARE(labelNames(labelable["labels"]), (QStringList{"feature", "medium", "bug"}));
        const QJsonValue removed = ask(db, gql::removeLabels(),
                                       vars({{"labelableId", "I_demo_website_41"},
                                             {"labelIds", QJsonArray{"LA_web_feature", "LA_web_x"}}}));
        // LA_web_x is passed over silently; only feature is removed.
        QCOMPARE(labelNames(removed["removeLabelsFromLabelable"]["labelable"]["labels"]),
                 (QStringList{"medium", "bug"}));
        QCOMPARE(db.content(QStringLiteral("I_demo_website_41"))->updatedAt, kNowText);
    }

    // Deleting an issue also removes its board item and its comments.
    void deletingAnIssueTakesItsItemAndComments()
    {
        DemoDatabase db = buildDemoDatabase(kBuilt);
        const QJsonValue deleted = ask(db, gql::deleteIssue(), vars({{"issueId", "I_demo_website_34"}}));
        QCOMPARE(deleted["deleteIssue"]["repository"]["id"].toString(), QStringLiteral("R_demo_website"));
        QVERIFY(!db.content(QStringLiteral("I_demo_website_34")));
        QVERIFY(!db.item(QStringLiteral("PVTI_demo_website_34")));
        QCOMPARE(db.commentCount(QStringLiteral("I_demo_website_34")), 0);
        // 7 comments remain in the database as a whole.
        QCOMPARE(db.comments.size(), size_t(7));

        // With the item gone, deleting it through the board is refused like any unknown item.
        const std::optional<Refusal> again = refusalOf([&] {
            (void)ask(db, gql::deleteProjectItem(),
                      vars({{"projectId", "PVT_demo_web"}, {"itemId", "PVTI_demo_website_34"}}));
        });
        QVERIFY(again);
        QCOMPARE(again->status, 404);
        QCOMPARE(again->text, QStringLiteral("Could not resolve to a ProjectV2Item."));
    }

    // Deleting a draft's item deletes the draft, but deleting an issue's item leaves the issue in
    // place.
    void deletingAnItemTakesADraftButKeepsAnIssue()
    {
        DemoDatabase db = buildDemoDatabase(kBuilt);
        const QJsonValue answer = ask(db, gql::deleteProjectItem(),
                                      vars({{"projectId", "PVT_demo_web"}, {"itemId", "PVTI_demo_draft1"}}));
        QCOMPARE(answer["deleteProjectV2Item"]["deletedItemId"].toString(),
                 QStringLiteral("PVTI_demo_draft1"));
        QVERIFY(!db.content(QStringLiteral("DI_demo_draft1")));
        (void)ask(db, gql::deleteProjectItem(),
                  vars({{"projectId", "PVT_demo_web"}, {"itemId", "PVTI_demo_website_33"}}));
        QVERIFY(db.content(QStringLiteral("I_demo_website_33")));
        // Both deletions took a card off the web board: 18 down to 16.
        QCOMPARE(itemsOf(db, QStringLiteral("PVT_demo_web")).size(), 16);
    }
};

QTEST_GUILESS_MAIN(TestDemoOperations)
#include "test_demo_operations.moc"
