// The GraphQL documents and their wrappers against the fake GitHub: paging with cursors, the
// Status field choice, variables left out, and what the mutations change.
#include "github/graphql_operations.h"
#include "github_test_support.h"

#include <QJsonDocument>

using namespace quorvel;
using namespace quorvel::testing;
using fakegithub::Fault;

namespace {

// Builds a field as the fake's answers list it. The id is the name plus "-id", so "Stage" gets
// "Stage-id".
QJsonObject field(const QString &name, const QString &dataType)
{
    return {{QStringLiteral("id"), name + QStringLiteral("-id")},
            {QStringLiteral("name"), name},
            {QStringLiteral("dataType"), dataType}};
}

} // namespace

class TestGraphqlOperations : public QObject {
    Q_OBJECT
    std::unique_ptr<GitHubRig> rig;
    GitHubTransport *transport() { return rig->transport.get(); }
    fakegithub::Data &data() { return rig->fake.data(); }
    QString token() const { return QLatin1String(kToken); }

    // The variables of every recorded request for one operation, in the order the fake received
    // them.
    QList<QJsonObject> sentVariables(const QString &operation) const
    {
        QList<QJsonObject> all;
        for (const auto &r : rig->fake.requests(operation))
            all.append(r.variables);
        return all;
    }

private Q_SLOTS:
    void init() { rig = std::make_unique<GitHubRig>(); }
    void cleanup() { rig.reset(); }

    // Each document must be exactly one named query or mutation whose name matches its key.
    // Counting the "query " and "mutation " keywords to one rules out a second operation hidden in
    // the same text.
    void documentsAreSingleNamedOperations()
    {
        const auto documents = gql::allDocuments();
        QCOMPARE(documents.size(), 18);
        for (const auto &[name, text] : documents) {
            QCOMPARE(gql::operationName(text), name);
            QVERIFY2(text.startsWith(QStringLiteral("query ") + name) ||
                         text.startsWith(QStringLiteral("mutation ") + name),
                     qPrintable(name));
            QCOMPARE(text.count(QStringLiteral("query ")) + text.count(QStringLiteral("mutation ")), 1);
        }
        // A pull request's state is asked for under its own key.
        QVERIFY(gql::getProjectItems().contains(u"prState: state"));
    }

    // The name is the word after the first standalone keyword, across any spaces or line breaks.
    // "queryish" is not a keyword, and a document with no keyword gives an empty name.
    void operationNameIsTheWordAfterTheFirstKeyword_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("name");
        QTest::newRow("query") << "query  ListViewerBoards($after: String) {"
                               << "ListViewerBoards";
        QTest::newRow("mutation over lines") << "\nmutation\n  AddLabels($x: ID!) {"
                                             << "AddLabels";
        QTest::newRow("keyword inside a word") << "queryish stuff query Real {"
                                               << "Real";
        QTest::newRow("anonymous") << "{ viewer { login } }"
                                   << "";
    }

    void operationNameIsTheWordAfterTheFirstKeyword()
    {
        QFETCH(QString, document);
        QFETCH(QString, name);
        QCOMPARE(gql::operationName(document), name);
    }

    // Forty-five projects at twenty a page take three requests. The first sends "after" as an
    // explicit null, not an absent key; the next two send the cursors for 20 and 40.
    void boardListPagesThroughEveryProject()
    {
        for (int i = 0; i < 45; ++i)
            data().addProject(QStringLiteral("Board %1").arg(i));
        const BoardListAnswer answer = wait(fetchBoardList(transport(), token()));
        QCOMPARE(answer.projects.size(), 45);
        QCOMPARE(answer.viewerLogin, QStringLiteral("octocat"));
        QCOMPARE(answer.projects.at(44).toObject().value(u"title").toString(), QStringLiteral("Board 44"));
        const QList<QJsonObject> sent = sentVariables(QStringLiteral("ListViewerBoards"));
        QCOMPARE(sent.size(), 3);
        QVERIFY(sent.at(0).contains(u"after") && sent.at(0).value(u"after").isNull());
        QCOMPARE(sent.at(1).value(u"after").toString(), fakegithub::cursorFor(20));
        QCOMPARE(sent.at(2).value(u"after").toString(), fakegithub::cursorFor(40));
    }

    // 118 issues, one merged pull request and one draft make 120 items, which at fifty a page take
    // three requests with cursors for 50 and 100. Item 118 is the pull request, whose state
    // arrives as prState and not as state. Item 119 is the draft, and the first issue's first
    // field value is its Status option.
    void projectItemsComeInPagesOfFifty()
    {
        fakegithub::Repo &repo = data().addRepo(QStringLiteral("octocat"), QStringLiteral("app"));
        fakegithub::Project &project = data().addProject(QStringLiteral("Big"));
        const QString todo = fakegithub::Data::statusField(project)->options.first().id;
        for (int i = 0; i < 118; ++i)
            data().addIssueItem(project, data().addIssue(repo, QStringLiteral("Issue %1").arg(i)), todo);
        fakegithub::Issue &pr = data().addIssue(repo, QStringLiteral("A pull request"), true);
        pr.state = QStringLiteral("MERGED");
        data().addIssueItem(project, pr);
        data().addDraftItem(project, QStringLiteral("A draft"));

        const QJsonArray items = wait(fetchAllProjectItems(transport(), project.id, token()));
        QCOMPARE(items.size(), 120);
        const QList<QJsonObject> sent = sentVariables(QStringLiteral("GetProjectItems"));
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(0).value(u"projectId").toString(), project.id);
        QVERIFY(sent.at(0).value(u"after").isNull());
        QCOMPARE(sent.at(1).value(u"after").toString(), fakegithub::cursorFor(50));
        QCOMPARE(sent.at(2).value(u"after").toString(), fakegithub::cursorFor(100));

        const QJsonObject first = items.at(0).toObject();
        QCOMPARE(first.value(u"type").toString(), QStringLiteral("ISSUE"));
        QCOMPARE(first.value(u"content").toObject().value(u"state").toString(), QStringLiteral("OPEN"));
        const QJsonObject status =
            first.value(u"fieldValues").toObject().value(u"nodes").toArray().at(0).toObject();
        QCOMPARE(status.value(u"optionId").toString(), todo);
        QCOMPARE(status.value(u"field").toObject().value(u"name").toString(), QStringLiteral("Status"));
        const QJsonObject prContent = items.at(118).toObject().value(u"content").toObject();
        QCOMPARE(prContent.value(u"__typename").toString(), QStringLiteral("PullRequest"));
        QCOMPARE(prContent.value(u"prState").toString(), QStringLiteral("MERGED"));
        QVERIFY(!prContent.contains(u"state"));
        QCOMPARE(items.at(119).toObject().value(u"content").toObject().value(u"__typename").toString(),
                 QStringLiteral("DraftIssue"));
    }

    // 120 labels come back whole over three requests, the first sending owner, repo and a null
    // "after".
    void aFailedPageFailsTheWholeLoop()
    {
        fakegithub::Repo &repo = data().addRepo(QStringLiteral("octocat"), QStringLiteral("app"));
        for (int i = 0; i < 120; ++i)
            data().addLabel(repo, QStringLiteral("label-%1").arg(i));
        const QJsonArray labels =
            wait(fetchRepoLabels(transport(), QStringLiteral("octocat"), QStringLiteral("app"), token()));
        QCOMPARE(labels.size(), 120);
        QCOMPARE(rig->fake.requestCount(QStringLiteral("ListRepoLabels")), 3);
        QCOMPARE(sentVariables(QStringLiteral("ListRepoLabels")).at(0),
                 (QJsonObject{{QStringLiteral("owner"), QStringLiteral("octocat")},
                              {QStringLiteral("repo"), QStringLiteral("app")},
                              {QStringLiteral("after"), QJsonValue::Null}}));

        rig->fake.clearRequests();
        // Each arriving request installs a GraphQL error on its route. The count of two below
        // shows the first page was answered and the second failed, ending the loop without a third
        // request.
        QObject::connect(
            &rig->fake, &fakegithub::FakeGitHub::requestReceived, &rig->fake, [this](const QString &route) {
                Fault fault;
                fault.graphqlErrors = QJsonArray{
                    QJsonObject{{QStringLiteral("message"),
                                 QStringLiteral("Something went wrong while executing your query.")}}};
                rig->fake.setFault(route, fault);
            });
        const std::exception_ptr error = failureOf(
            fetchRepoLabels(transport(), QStringLiteral("octocat"), QStringLiteral("app"), token()));
        // A GraphQL error in a 200 answer becomes a GitHubApiError with status 200, so its message
        // carries that status.
        QCOMPARE(errorMessage(error),
                 QStringLiteral("GitHub API error 200: Something went wrong while executing your query."));
        QCOMPARE(rig->fake.requestCount(QStringLiteral("ListRepoLabels")), 2);
    }

    // Reads the sample fixture from the source tree. Its single board PVT_1 holds three items: an
    // open pull request second, a draft third, and a Status field with id PVTSSF_1.
    void fixtureFileServesABoard()
    {
        QString error;
        QVERIFY2(rig->fake.loadFixture(
                     QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fake_github/fixtures/sample.json"), &error),
                 qPrintable(error));
        const BoardListAnswer boards = wait(fetchBoardList(transport(), token()));
        QCOMPARE(boards.projects.size(), 1);
        const QJsonArray items = wait(fetchAllProjectItems(transport(), QStringLiteral("PVT_1"), token()));
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(1).toObject().value(u"content").toObject().value(u"prState").toString(),
                 QStringLiteral("OPEN"));
        QCOMPARE(items.at(2).toObject().value(u"type").toString(), QStringLiteral("DRAFT_ISSUE"));
        const ProjectFieldsAnswer fields =
            wait(fetchProjectColumns(transport(), QStringLiteral("PVT_1"), token()));
        QCOMPARE(fields.statusField.toObject().value(u"id").toString(), QStringLiteral("PVTSSF_1"));
    }

    // chooseStatusField prefers a single-select field named Status in any letter case, otherwise
    // the first single-select field. A text-typed Status or a "Status 2" is not taken by name, and
    // with no single-select field the result is null.
    void statusFieldChoice_data()
    {
        QTest::addColumn<QJsonArray>("fields");
        QTest::addColumn<QString>("chosen");
        const QString single = QStringLiteral("SINGLE_SELECT");
        QTest::newRow("named status")
            << QJsonArray{field(QStringLiteral("Title"), QStringLiteral("TITLE")),
                          field(QStringLiteral("Priority"), single), field(QStringLiteral("Status"), single)}
            << "Status";
        QTest::newRow("name in capitals")
            << QJsonArray{field(QStringLiteral("Priority"), single), field(QStringLiteral("STATUS"), single)}
            << "STATUS";
        QTest::newRow("first single select")
            << QJsonArray{field(QStringLiteral("Priority"), single), field(QStringLiteral("Stage"), single)}
            << "Priority";
        QTest::newRow("status that is not single select")
            << QJsonArray{field(QStringLiteral("Status"), QStringLiteral("TEXT")),
                          field(QStringLiteral("Stage"), single)}
            << "Stage";
        QTest::newRow("name not exact")
            << QJsonArray{field(QStringLiteral("Stage"), single), field(QStringLiteral("Status 2"), single)}
            << "Stage";
        QTest::newRow("no single select")
            << QJsonArray{field(QStringLiteral("Title"), QStringLiteral("TITLE"))} << "";
        QTest::newRow("no fields") << QJsonArray{} << "";
    }

    void statusFieldChoice()
    {
        QFETCH(QJsonArray, fields);
        QFETCH(QString, chosen);
        const QJsonValue status = chooseStatusField(fields);
        if (chosen.isEmpty())
            QVERIFY(status.isNull());
        else
            QCOMPARE(status.toObject().value(u"name").toString(), chosen);
    }

    void projectColumnsFromGitHub()
    {
        fakegithub::Project &project =
            data().addProject(QStringLiteral("Board"), {QStringLiteral("Todo"), QStringLiteral("Done")});
        project.fields.insert(1, {QStringLiteral("F_prio"),
                                  QStringLiteral("Priority"),
                                  QStringLiteral("SINGLE_SELECT"),
                                  {{QStringLiteral("p1"), QStringLiteral("High"), QStringLiteral("RED")}}});
        const ProjectFieldsAnswer answer = wait(fetchProjectColumns(transport(), project.id, token()));
        QCOMPARE(answer.fields.size(), 3);
        const QJsonObject status = answer.statusField.toObject();
        QCOMPARE(status.value(u"name").toString(), QStringLiteral("Status"));
        QCOMPARE(status.value(u"options").toArray().size(), 2);
        QCOMPARE(sentVariables(QStringLiteral("GetProjectFields")).at(0),
                 (QJsonObject{{QStringLiteral("projectId"), project.id}}));

        // An unknown project id fails as a GraphQL error inside a 200 answer, not as a 404.
        const std::exception_ptr missing =
            failureOf(fetchProjectColumns(transport(), QStringLiteral("PVT_gone"), token()));
        QCOMPARE(statusOf(missing), 200);
    }

    // Unset IssueEdit members are absent from the variables. A body-only edit sends issueId and
    // body and leaves the stored title alone; a close sends only issueId and state. Draft edits
    // follow the same rule under draftIssueId.
    void editsSendOnlyTheMembersThatChange()
    {
        fakegithub::Repo &repo = data().addRepo(QStringLiteral("octocat"), QStringLiteral("app"));
        fakegithub::Issue &issue = data().addIssue(repo, QStringLiteral("Old title"));
        const QString issueId = issue.nodeId;
        IssueEdit bodyOnly;
        bodyOnly.body = QStringLiteral("New body");
        wait(updateIssue(transport(), issueId, bodyOnly, token()));
        QCOMPARE(sentVariables(QStringLiteral("UpdateIssue")).last(),
                 (QJsonObject{{QStringLiteral("issueId"), issueId},
                              {QStringLiteral("body"), QStringLiteral("New body")}}));
        QCOMPARE(data().issueByNodeId(issueId)->title, QStringLiteral("Old title"));
        QCOMPARE(data().issueByNodeId(issueId)->body, QStringLiteral("New body"));

        IssueEdit close;
        close.state = QStringLiteral("CLOSED");
        const QJsonObject closed = wait(updateIssue(transport(), issueId, close, token()));
        QCOMPARE(
            closed.value(u"updateIssue").toObject().value(u"issue").toObject().value(u"state").toString(),
            QStringLiteral("CLOSED"));
        QCOMPARE(sentVariables(QStringLiteral("UpdateIssue")).last().keys(),
                 (QStringList{QStringLiteral("issueId"), QStringLiteral("state")}));

        fakegithub::Project &project = data().addProject(QStringLiteral("Board"));
        const QString draftId = data().addDraftItem(project, QStringLiteral("Draft")).contentId;
        DraftIssueEdit retitle;
        retitle.title = QStringLiteral("Better draft");
        wait(updateDraftIssue(transport(), draftId, retitle, token()));
        QCOMPARE(sentVariables(QStringLiteral("UpdateDraftIssue")).last(),
                 (QJsonObject{{QStringLiteral("draftIssueId"), draftId},
                              {QStringLiteral("title"), QStringLiteral("Better draft")}}));
    }

    void mutationsChangeTheBoard()
    {
        fakegithub::Repo &repo = data().addRepo(QStringLiteral("octocat"), QStringLiteral("app"));
        const QString repoId = repo.nodeId;
        const QString bugId = data().addLabel(repo, QStringLiteral("bug"), QStringLiteral("d73a4a")).nodeId;
        const QString issueId = data().addIssue(repo, QStringLiteral("Crash")).nodeId;
        fakegithub::Project &project = data().addProject(QStringLiteral("Board"));
        const QString projectId = project.id;
        const fakegithub::Field status = *fakegithub::Data::statusField(project);
        const QString itemId = data().addIssueItem(project, *data().issueByNodeId(issueId)).id;

        // options.at(2) is the third option of the project's Status field. Afterwards the fake's
        // item holds that option id under the field id.
        wait(updateItemStatus(transport(), projectId, itemId, status.id, status.options.at(2).id, token()));
        QCOMPARE(data().item(*data().project(projectId), itemId)->values.value(status.id).toString(),
                 status.options.at(2).id);

        const QJsonObject added = wait(addLabels(transport(), issueId, {bugId}, token()));
        const QJsonArray labels = added.value(u"addLabelsToLabelable")
                                      .toObject()
                                      .value(u"labelable")
                                      .toObject()
                                      .value(u"labels")
                                      .toObject()
                                      .value(u"nodes")
                                      .toArray();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.at(0).toObject().value(u"name").toString(), QStringLiteral("bug"));
        // The label ids go out as a JSON array; removing the same id afterwards leaves the issue
        // with no labels.
        QCOMPARE(sentVariables(QStringLiteral("AddLabels")).last().value(u"labelIds").toArray(),
                 QJsonArray{bugId});
        wait(removeLabels(transport(), issueId, {bugId}, token()));
        QVERIFY(data().issueByNodeId(issueId)->labelIds.isEmpty());

        // An empty QString body is sent as a JSON string, not as null or a missing member.
        const QJsonObject draft =
            wait(addDraftIssue(transport(), projectId, QStringLiteral("Plan"), QString(), token()));
        const QJsonObject projectItem =
            draft.value(u"addProjectV2DraftIssue").toObject().value(u"projectItem").toObject();
        QVERIFY(!projectItem.value(u"id").toString().isEmpty());
        QCOMPARE(projectItem.value(u"content").toObject().value(u"title").toString(), QStringLiteral("Plan"));
        QCOMPARE(sentVariables(QStringLiteral("AddDraftIssue")).last().value(u"body").toString(), QString());
        QVERIFY(sentVariables(QStringLiteral("AddDraftIssue")).last().value(u"body").isString());

        // Converting turns the draft into an open issue in the repository, which comes back as
        // number 2.
        const QJsonObject converted =
            wait(convertDraftIssue(transport(), projectItem.value(u"id").toString(), repoId, token()));
        const QJsonObject item =
            converted.value(u"convertProjectV2DraftIssueItemToIssue").toObject().value(u"item").toObject();
        QCOMPARE(item.value(u"type").toString(), QStringLiteral("ISSUE"));
        QCOMPARE(item.value(u"content").toObject().value(u"number").toInt(), 2);
        QCOMPARE(item.value(u"content").toObject().value(u"state").toString(), QStringLiteral("OPEN"));

        // Deleting the project item removes it from the board only. deleteIssue then removes the
        // issue itself and answers with its repository's id.
        wait(deleteProjectItem(transport(), projectId, itemId, token()));
        QVERIFY(!data().item(*data().project(projectId), itemId));
        const QJsonObject deleted = wait(deleteIssue(transport(), issueId, token()));
        QCOMPARE(
            deleted.value(u"deleteIssue").toObject().value(u"repository").toObject().value(u"id").toString(),
            repoId);
        QVERIFY(!data().issueByNodeId(issueId));

        // A refused mutation carries GitHub's own text.
        const std::exception_ptr error = failureOf(deleteIssue(transport(), issueId, token()));
        // The second delete names an id that no longer exists. Its GraphQL detail arrives at
        // status 200, so describeChangeFailure shows it unchanged.
        QCOMPARE(describeChangeFailure(error),
                 QStringLiteral("Could not resolve to a node with the global id of '%1'").arg(issueId));
    }
};

QTEST_GUILESS_MAIN(TestGraphqlOperations)
#include "test_graphql_operations.moc"
