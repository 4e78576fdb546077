// The card panel in the running program: what is being typed is never thrown away when the user
// moves on, and an edit GitHub refuses says so where it was made (or on the board, once the panel
// has gone).
#include "board_driving.h"
#include "changes/change_queue.h"
#include "github/connectivity_monitor.h"
#include "ui/board/board_view_model.h"

using namespace quorvel;
using namespace quorvel::driving;
using fakegithub::Fault;

namespace {

// Returns the item's "text" property, or an empty string when no item has that objectName, so a
// missing item fails the comparison that follows instead of dereferencing null.
QString shownText(UiHarness &h, const QString &objectName)
{
    QQuickItem *item = h.item(objectName);
    return item ? item->property("text").toString() : QString();
}

// Clicks the centre of the card's item in the window, the way a user would, rather than calling
// the view model. The title is passed as the failure message, so the log names the card that could
// not be found.
void clickCard(UiHarness &h, const QString &title)
{
    QQuickItem *card = cardItem(h.window(), title);
    QVERIFY2(card, qPrintable(title));
    QTest::mouseClick(h.window(), Qt::LeftButton, {}, centreOf(card));
}

// Builds a refusal carrying GitHub's FORBIDDEN error. Its message text is what
// aRefusedEditSaysWhyInThePanel looks for in the panel. times is 1, and the tests depend on later
// requests on the same route getting through: in
// aNewCardWhoseStatusIsRefusedIsFinishedNotMadeAgain, the second "Add card" does get its Status
// set.
Fault refused()
{
    Fault fault;
    fault.graphqlErrors = QJsonArray{
        QJsonObject{{QStringLiteral("type"), QStringLiteral("FORBIDDEN")},
                    {QStringLiteral("message"), QStringLiteral("Resource not accessible by integration")}}};
    fault.dropData = true;
    fault.refuses = true;
    fault.times = 1;
    return fault;
}

} // namespace

// Each private slot is a Qt Test function. A slot ending in _data supplies the rows for the slot
// of the same name without that suffix, and each row gets a fresh UiHarness.
class PanelEditsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whatIsTypedIsSentWhenAnotherCardIsClicked_data();
    void whatIsTypedIsSentWhenAnotherCardIsClicked();
    void aCommentBeingWrittenStaysWithItsCard();
    void aRefusedEditSaysWhyInThePanel_data();
    void aRefusedEditSaysWhyInThePanel();
    void anIssueGitHubWouldNotDeleteIsNotReportedDeleted();
    void aNewCardWhoseStatusIsRefusedIsFinishedNotMadeAgain();
    void aCardOnItsWayToGitHubIsNotDeletedHalfway();
};

void PanelEditsTest::whatIsTypedIsSentWhenAnotherCardIsClicked_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("title") << "title";
    QTest::newRow("description") << "description";
}

// The typed text is never committed with Return or a close. Clicking "Write docs" is the only
// thing that can send it, so the edit reaching issue 1 ("Fix login") shows that switching cards
// flushes a pending edit.
void PanelEditsTest::whatIsTypedIsSentWhenAnotherCardIsClicked()
{
    QFETCH(QString, field);
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedRoadmap(data);
    QVERIFY(openRoadmap(h, roadmap));
    openCard(h, QStringLiteral("Fix login"));
    if (field == u"title") {
        QVERIFY(h.click(QStringLiteral("titleText")));
        // Typing before the field has active focus would send the keys elsewhere. The Ctrl+A that
        // follows selects the old title, so the typed text replaces it instead of being appended.
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("titleField")) &&
                                     h.item(QStringLiteral("titleField"))->hasActiveFocus(),
                                 kWait);
        QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
        h.type(QStringLiteral("Fix the login page"));
    } else {
        QVERIFY(h.click(QStringLiteral("editDescription")));
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("bodyField")), kWait);
        h.item(QStringLiteral("bodyField"))->forceActiveFocus();
        h.type(QStringLiteral("Steps: open the page"));
    }
    // Half-way through, the user clicks another card.
    clickCard(h, QStringLiteral("Write docs"));
    // The panel switch is awaited first. The GitHub value is then polled, because the update goes
    // out asynchronously after the switch.
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), QStringLiteral("Write docs"), kWait);
    if (field == u"title")
        QTRY_COMPARE_WITH_TIMEOUT(issueTitled(data, roadmap.repo, 1)->title,
                                  QStringLiteral("Fix the login page"), kWait);
    else
        QTRY_COMPARE_WITH_TIMEOUT(issueTitled(data, roadmap.repo, 1)->body,
                                  QStringLiteral("Steps: open the page"), kWait);
}

void PanelEditsTest::aCommentBeingWrittenStaysWithItsCard()
{
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    QVERIFY(openRoadmap(h, roadmap));
    openCard(h, QStringLiteral("Fix login"));
    // The composer is focused directly instead of clicked, so the text goes into the comment draft
    // without any send button being involved.
    QQuickItem *composer = h.item(QStringLiteral("commentComposer"));
    QVERIFY(composer);
    composer->forceActiveFocus();
    h.type(QStringLiteral("Half a thought"));
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->commentThread()->commentText(),
                              QStringLiteral("Half a thought"), kWait);

    clickCard(h, QStringLiteral("Write docs"));
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), QStringLiteral("Write docs"), kWait);
    // Plain QCOMPARE: by the time the title shows "Write docs", the thread must already hold the
    // other card's draft, which for this card is empty.
    QCOMPARE(h.ui()->cardPanel()->commentThread()->commentText(), QString()); // not another card's comment
    QVERIFY(h.click(QStringLiteral("closePanel")));
    // Waits until no card is open, so that reopening "Fix login" loads the card again rather than
    // keeping the panel that is already shown.
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->board()->openCardId().isEmpty(), kWait);

    openCard(h, QStringLiteral("Fix login"));
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->commentThread()->commentText(),
                              QStringLiteral("Half a thought"), kWait);
    // The draft was kept on this computer only. GitHub's first issue still has no comments, so
    // neither the switch nor the close posted it.
    QCOMPARE(h.github().repoByFullName(roadmap.repo)->issues.first().comments.size(), 0);
}

// Each row names the edit, the request route it sends (the route that is made to refuse), and the
// opening words the error must start with. The close edit also goes through UpdateIssue.
void PanelEditsTest::aRefusedEditSaysWhyInThePanel_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("lead");
    QTest::newRow("title") << "title"
                           << "UpdateIssue"
                           << "Couldn't save the title";
    QTest::newRow("Status") << "status"
                            << "UpdateItemStatus"
                            << "Couldn't move the card to In Progress";
    QTest::newRow("close") << "close"
                           << "UpdateIssue"
                           << "Couldn't close the issue";
}

void PanelEditsTest::aRefusedEditSaysWhyInThePanel()
{
    QFETCH(QString, edit);
    QFETCH(QString, route);
    QFETCH(QString, lead);
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    QVERIFY(openRoadmap(h, roadmap));
    openCard(h, QStringLiteral("Fix login"));
    // The fault is set after the card is open, so loading the board and the card is not refused.
    h.server().setFault(route, refused());
    if (edit == u"title") {
        QVERIFY(h.click(QStringLiteral("titleText")));
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("titleField")) &&
                                     h.item(QStringLiteral("titleField"))->hasActiveFocus(),
                                 kWait);
        QTest::keyClick(h.window(), Qt::Key_A, Qt::ControlModifier);
        h.type(QStringLiteral("Renamed"));
        h.key(Qt::Key_Return);
    } else if (edit == u"status") {
        chooseStatus(h, 1);
    } else {
        QVERIFY(h.clickWhenShown(QStringLiteral("toggleState")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("editError")), kWait);
    const QString text = shownText(h, QStringLiteral("editError"));
    // Both GitHub's own message and the app's lead must appear in the text. The whole text is
    // printed on failure.
    QVERIFY2(text.startsWith(lead) && text.contains(u"Resource not accessible by integration"),
             qPrintable(text));
    // The card is back as GitHub has it.
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->cardPanel()->title(), QStringLiteral("Fix login"), kWait);
    QVERIFY(h.click(QStringLiteral("closePanel")));
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->board()->openCardId().isEmpty(), kWait);
    openCard(h, QStringLiteral("Write docs"));
    // Reopening another card shows no error, so the error is held for the card where the edit was
    // made and is not global to the panel.
    QVERIFY(!h.item(QStringLiteral("editError"))); // it belonged to the other card
}

void PanelEditsTest::anIssueGitHubWouldNotDeleteIsNotReportedDeleted()
{
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedRoadmap(data);
    QVERIFY(openRoadmap(h, roadmap));
    openCard(h, QStringLiteral("Ship it"));
    Fault fault = refused();
    // The refusal's errors are replaced by a single entry with only a message and no type. The
    // notice quotes that message word for word.
    fault.graphqlErrors = QJsonArray{QJsonObject{
        {QStringLiteral("message"), QStringLiteral("octocat does not have permission to delete issues")}}};
    h.server().setFault(QStringLiteral("DeleteIssue"), fault);
    QVERIFY(h.clickWhenShown(QStringLiteral("deleteButton")));
    QVERIFY(h.clickWhenShown(QStringLiteral("confirmDelete")));

    // The card leaves the board, as asked; the issue stays on GitHub, and the board says so.
    QTRY_VERIFY2_WITH_TIMEOUT(
        h.item(QStringLiteral("boardNotice")),
        qPrintable(h.ui()->board()->reviewStrip()->notice() + u'|' + h.texts().join(u'|')), kWait);
    QCOMPARE(shownText(h, QStringLiteral("boardNotice")),
             QStringLiteral(
                 "\u201CShip it\u201D was removed from the board, but the issue itself was not deleted: "
                 "octocat does not have permission to delete issues"));
    // Issue 3, "Ship it", still exists on the fake GitHub, while exactly one DeleteProjectItem
    // request went out. So the item was taken off the board even though DeleteIssue was refused.
    QVERIFY(issueTitled(data, roadmap.repo, 3));
    QCOMPARE(h.server().requestCount(QStringLiteral("DeleteProjectItem")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!cardItem(h.window(), QStringLiteral("Ship it")), kWait);
    QVERIFY(h.click(QStringLiteral("dismissBoardNotice")));
    QTRY_VERIFY_WITH_TIMEOUT(!h.item(QStringLiteral("boardNotice")), kWait);
}

// "Add card" makes the draft, then gives it its Status. When GitHub refuses the Status, the draft
// that exists is shown, and the next "Add card" of the same text only sets the Status.
void PanelEditsTest::aNewCardWhoseStatusIsRefusedIsFinishedNotMadeAgain()
{
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedRoadmap(data);
    QVERIFY(openRoadmap(h, roadmap));
    // Counts the displayed cards titled "Buy milk". A second draft created by retrying would make
    // this 2.
    const auto shownCount = [&h] {
        int n = 0;
        for (const Card &card : h.ui()->board()->displayedCards())
            n += card.title == u"Buy milk" ? 1 : 0;
        return n;
    };
    // Reads the draft's value for the Status field from the fake GitHub. It returns an empty
    // string when no such draft exists or it has no Status yet.
    const auto draftStatus = [&] {
        for (const auto &item : data.project(roadmap.projectId)->items)
            if (item.draft && item.draft->title == u"Buy milk")
                return item.values.value(roadmap.fieldId).toString();
        return QString();
    };
    h.server().setFault(QStringLiteral("UpdateItemStatus"), refused());
    h.ui()->board()->addCard(roadmap.options.at(1), QStringLiteral("Buy milk"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(draftsTitled(data, roadmap, QStringLiteral("Buy milk")), 1, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 1, kWait); // the draft GitHub has, without its Status
    QVERIFY(draftStatus().isEmpty());

    h.ui()->board()->addCard(roadmap.options.at(1), QStringLiteral("Buy milk"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(draftStatus(), roadmap.options.at(1), kWait);
    QCOMPARE(draftsTitled(data, roadmap, QStringLiteral("Buy milk")), 1);
    // Across both "Add card" calls only one AddDraftIssue was sent, so the retry only set the
    // Status on the draft that already existed.
    QCOMPARE(h.server().requestCount(QStringLiteral("AddDraftIssue")), 1);
    QTRY_COMPARE_WITH_TIMEOUT(shownCount(), 1, kWait);
}

// A card made offline whose making is being sent when the user deletes it: the panel says it
// cannot be taken back now, rather than closing and letting the draft appear on GitHub after all.
void PanelEditsTest::aCardOnItsWayToGitHubIsNotDeletedHalfway()
{
    UiHarness h;
    auto &data = h.github();
    const Roadmap roadmap = seedRoadmap(data);
    QVERIFY(openRoadmap(h, roadmap));
    // While offline, "Add card" only queues the creation, which is the one op awaited below.
    h.ui()->connectivity()->setSimulateOffline(true);
    h.ui()->board()->addCard(roadmap.options.at(0), QStringLiteral("Buy milk"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(h.ui()->queue()->getOps().size(), 1, kWait);
    openCard(h, QStringLiteral("Buy milk"));

    // Delays the reply to the queued AddDraftIssue by 3 s. This keeps the creation in flight, with
    // getBusyId set, while the delete is confirmed.
    Fault slow;
    slow.headDelayMs = 3000;
    slow.times = 1;
    h.server().setFault(QStringLiteral("AddDraftIssue"), slow);
    h.ui()->connectivity()->setSimulateOffline(false);
    // Ends the simulated outage now, without waiting for the monitor's next check, so the queue
    // starts sending.
    h.ui()->connectivity()->checkNow();
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getBusyId().has_value(), kWait);

    QVERIFY(h.clickWhenShown(QStringLiteral("deleteButton")));
    QVERIFY(h.clickWhenShown(QStringLiteral("confirmDelete")));
    QTRY_VERIFY_WITH_TIMEOUT(
        h.ui()->cardPanel()->property("deleteError").toString().contains(u"being sent to GitHub"), kWait);
    // The panel stays open with the error. The delayed request still completes, so exactly one
    // draft lands on GitHub and the queue empties.
    QVERIFY(!h.ui()->board()->openCardId().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(draftsTitled(data, roadmap, QStringLiteral("Buy milk")), 1, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(h.ui()->queue()->getOps().isEmpty(), kWait);
}

// Generates main() for this test class. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(PanelEditsTest)
#include "panel_edits_test.moc"
