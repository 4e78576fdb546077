// The senders of comments and new cards, which an edit sent at once and a Change replayed from the
// queue share: what they ask GitHub for, in which order, and what they hand back.
#include "change_builders.h"
#include "changes/change_sender.h"
#include "github/errors.h"

#include <QCoroTask>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// GitHub as the senders see it: the calls in order, a draft it makes, and a Status it may refuse.
class RecordingApi : public SyncApi {
public:
    // Each recorded call adds one line here, in the order GitHub is asked. A test compares the
    // whole list, so it checks both which calls went out and their order.
    QStringList calls;
    // When set, setStatus still records its call before it throws, so a test sees that the Status
    // was asked for and then refused.
    bool refuseStatus = false;

    // Reads and edits answer empty and record nothing, so calls only ever holds Status, comment
    // and draft lines.
    QCoro::Task<CardList> fetchCards(QString) override { co_return CardList(); }
    QCoro::Task<QJsonArray> fetchComments(QString, int) override { co_return QJsonArray(); }
    QCoro::Task<> setStatus(QString, QString itemId, QString, QString optionId) override
    {
        calls << QStringLiteral("status %1 %2").arg(itemId, optionId);
        // The refusal comes after the call is recorded, as a 422 GitHubApiError, so the error path
        // of the senders can be checked together with the calls that led to it.
        if (refuseStatus)
            throw GitHubApiError(422, QStringLiteral("Refused"));
        co_return;
    }
    QCoro::Task<> updateIssue(QString, EditFields) override { co_return; }
    QCoro::Task<> updateDraft(QString, EditFields) override { co_return; }
    QCoro::Task<> addLabel(QString, QString) override { co_return; }
    QCoro::Task<> removeLabel(QString, QString) override { co_return; }
    QCoro::Task<QJsonObject> addComment(QString repo, int number, QString body) override
    {
        // Records repo, number and body in one line. The answer echoes the body and carries a
        // fixed id and url, which the test then expects sendComment to hand back.
        calls << QStringLiteral("comment %1#%2 %3").arg(repo).arg(number).arg(body);
        co_return QJsonObject{{QStringLiteral("id"), 42},
                              {QStringLiteral("html_url"), QStringLiteral("https://github.com/c/42")},
                              {QStringLiteral("body"), body}};
    }
    // Answers with the same item id in the CreatedDraft and in its raw item. The Status call that
    // follows, and the draft handed back, can then both be matched against it.
    QCoro::Task<CreatedDraft> addDraft(QString, QString title, QString) override
    {
        calls << QStringLiteral("draft %1").arg(title);
        const QJsonObject item{
            {QStringLiteral("id"), QStringLiteral("PVTI_new")},
            {QStringLiteral("content"), QJsonObject{{QStringLiteral("id"), QStringLiteral("DI_new")}}}};
        co_return CreatedDraft{QStringLiteral("PVTI_new"), QStringLiteral("DI_new"), item};
    }
};

// Drives a sender's task to its end from plain test code. A coroutine wrapper awaits the task and
// stores either its value or the GitHubApiError's message, then sets ended, which qWaitFor polls
// while the event loop turns. After two seconds it only warns and goes on. With no value (an
// error, or no end) it hands back a default T, so callers judge by failure rather than by the
// result.
template <typename T> T awaited(QCoro::Task<T> task, QString *failure)
{
    std::optional<T> out;
    bool ended = false;
    // The lambda captures nothing and writes through pointers into awaited's own locals, which
    // live until the wait below is over. Only GitHubApiError is caught, and ended is set on both
    // the value path and the error path.
    auto run = [](QCoro::Task<T> t, std::optional<T> *o, QString *f, bool *e) -> QCoro::Task<> {
        try {
            const T value = co_await t;
            *o = value;
        } catch (const GitHubApiError &error) {
            *f = error.message();
        }
        *e = true;
    };
    // The wrapper's task is held in a named local for the whole wait, while qWaitFor turns the
    // event loop so its awaits can resume.
    QCoro::Task<> running = run(std::move(task), &out, failure, &ended);
    if (!QTest::qWaitFor([&ended] { return ended; }, 2000))
        qWarning("the send did not end");
    return out.value_or(T());
}

} // namespace

class TestChangeSender : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // sendComment makes exactly one addComment call carrying the Change's repo, issue number and
    // body. It hands back GitHub's record, whose id and url the test reads.
    void aCommentAnswersWithGitHubsRecord()
    {
        RecordingApi api;
        Change c;
        c.kind = ChangeKind::Comment;
        c.repoFullName = QStringLiteral("octo/repo");
        c.issueNumber = 7;
        c.body = QStringLiteral("Looks good");
        QString failure;
        const QJsonObject comment = awaited(sendComment(&api, c), &failure);
        QCOMPARE(failure, QString());
        QCOMPARE(api.calls, QStringList{QStringLiteral("comment octo/repo#7 Looks good")});
        QCOMPARE(comment.value(QLatin1String("id")).toInt(), 42);
        QCOMPARE(comment.value(QLatin1String("html_url")).toString(),
                 QStringLiteral("https://github.com/c/42"));
    }

    // madeBefore passes in a CreatedDraft as if from an earlier try. heardOf is the item id that
    // onMade must receive, and it stays empty when onMade is never called. failure is the
    // GitHubApiError message the send ends with, empty on success.
    void aNewCardIsMadeOnceThenPlaced_data()
    {
        QTest::addColumn<bool>("madeBefore");
        QTest::addColumn<bool>("refuseStatus");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("heardOf");
        QTest::addColumn<QString>("failure");
        // A fresh create asks for the draft, then sets the Status on the new item PVTI_new, and
        // tells the caller of PVTI_new.
        QTest::newRow("new draft") << false << false
                                   << QStringList{QStringLiteral("draft Plan"),
                                                  QStringLiteral("status PVTI_new todo")}
                                   << QStringLiteral("PVTI_new") << QString();
        // GitHub made the draft on an earlier try: only its Status is left.
        QTest::newRow("draft made before")
            << true << false << QStringList{QStringLiteral("status PVTI_old todo")} << QString() << QString();
        // The Status is refused after the draft was made: the caller has heard of the draft, so that
        // the next try finishes it instead of making a second one.
        QTest::newRow("status refused")
            << false << true
            << QStringList{QStringLiteral("draft Plan"), QStringLiteral("status PVTI_new todo")}
            << QStringLiteral("PVTI_new") << QStringLiteral("GitHub API error 422: Refused");
    }

    void aNewCardIsMadeOnceThenPlaced()
    {
        QFETCH(bool, madeBefore);
        QFETCH(bool, refuseStatus);
        QFETCH(QStringList, calls);
        QFETCH(QString, heardOf);
        QFETCH(QString, failure);
        RecordingApi api;
        api.refuseStatus = refuseStatus;
        Change c;
        c.kind = ChangeKind::Create;
        c.projectId = kProject;
        c.title = QStringLiteral("Plan");
        c.statusFieldId = QStringLiteral("status-field");
        c.statusOptionId = QStringLiteral("todo");
        // With a draft from an earlier try, sendCreate skips addDraft and asks only for the Status
        // on that draft's item id, PVTI_old. onMade is then not called.
        std::optional<CreatedDraft> made;
        if (madeBefore)
            made = CreatedDraft{QStringLiteral("PVTI_old"), QString(), {}};
        QString heard;
        // The size check runs inside the callback: exactly one recorded call means onMade comes
        // after addDraft and before setStatus. The caller thus holds the draft's id even when the
        // Status is then refused.
        std::function<void(const CreatedDraft &)> onMade = [&heard, &api](const CreatedDraft &d) {
            QCOMPARE(api.calls.size(), 1); // heard of before the Status is asked for
            heard = d.itemId;
        };
        QString failed;
        const CreatedDraft draft = awaited(sendCreate(&api, c, made, onMade), &failed);
        QCOMPARE(api.calls, calls);
        QCOMPARE(heard, heardOf);
        QCOMPARE(failed, failure);
        // On failure, awaited hands back a default CreatedDraft, so the draft's id is only
        // compared when the send succeeded.
        if (failure.isEmpty())
            QCOMPARE(draft.itemId, madeBefore ? QStringLiteral("PVTI_old") : QStringLiteral("PVTI_new"));
    }
};

QTEST_GUILESS_MAIN(TestChangeSender)
#include "test_change_sender.moc"
