// Every text the interface shows is marked for translation: with the pseudo-translation the build
// makes from the template (each text between ⟦ ⟧), a screen showing a text without the markers
// that is not GitHub's data has a text nobody can translate. And the program picks up a
// translation installed for the system's language.
#include "board_driving.h"
#include "app/translations.h"
#include "changes/change_queue.h"
#include "state/selection_state.h"
#include "ui/shell/interface_setup.h"
#include "ui_harness.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <algorithm>

using namespace quorvel;
using namespace quorvel::driving;

namespace {

const QString kPseudo = QStringLiteral(QUORVEL_PSEUDO_QM);

// A move of a card to Done that has not reached GitHub.
Change waitingMove(const QString &projectId, const QString &itemId)
{
    Change change;
    change.id = QStringLiteral("change-") + itemId;
    change.createdAt = 1700000000000;
    change.kind = ChangeKind::Move;
    change.projectId = projectId;
    change.itemId = itemId;
    change.cardTitle = QStringLiteral("Fix login");
    change.fieldId = QStringLiteral("F");
    change.toOptionId = QStringLiteral("O");
    change.toOptionName = QStringLiteral("Done");
    return change;
}

// Texts that carry no words: numbers, counts, punctuation, an empty field.
bool wordless(const QString &text)
{
    static const QRegularExpression letters(QStringLiteral("\\p{L}"));
    return !text.contains(letters);
}

// Without GitHub's data in it: a lane's name beside its count needs no translation.
QString withoutData(QString text, QStringList data)
{
    std::sort(data.begin(), data.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &piece : data)
        text.remove(piece);
    return text;
}

// The texts on screen that are neither marked, nor GitHub's data, nor wordless.
QStringList unmarked(UiHarness &h, const QStringList &data)
{
    QStringList out;
    for (const QString &text : h.texts()) {
        if (text.contains(u'⟦') || wordless(withoutData(text, data)))
            continue;
        out << text;
    }
    out.removeDuplicates();
    return out;
}

} // namespace

class TranslationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyShownTextIsMarked_data();
    void everyShownTextIsMarked();
    void englishCountsNeedNoTranslation();
    void theSystemLanguagesTranslationIsLoaded();

private:
    QTranslator m_pseudo;
};

void TranslationTest::initTestCase()
{
    QVERIFY2(m_pseudo.load(kPseudo), qPrintable(kPseudo));
    QVERIFY(QCoreApplication::installTranslator(&m_pseudo));
}

void TranslationTest::everyShownTextIsMarked_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("welcome") << "welcome";
    QTest::newRow("making a token") << "make";
    QTest::newRow("pasting a token") << "paste";
    QTest::newRow("board and sidebar") << "board";
    QTest::newRow("card panel") << "card";
    QTest::newRow("stats") << "stats";
    QTest::newRow("sign-out dialog") << "signOut";
    QTest::newRow("several devices dialog") << "severalDevices";
    QTest::newRow("review strip") << "review";
    QTest::newRow("offline board") << "offline";
}

void TranslationTest::everyShownTextIsMarked()
{
    QFETCH(QString, screen);
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    // GitHub's data as the fake GitHub holds it: titles, names, logins.
    // The product's name is the same in every language.
    QStringList data{QStringLiteral("Quorvel"), QStringLiteral("Roadmap"),     roadmap.repo,
                     QStringLiteral("website"),     h.github().viewer.login,
                     QStringLiteral("bug"),         QStringLiteral("Todo"),
                     QStringLiteral("In Progress"), QStringLiteral("Done"),
                     QStringLiteral("Fix login"),   QStringLiteral("Write docs"),
                     QStringLiteral("Ship it")};
    if (screen == u"welcome" || screen == u"make" || screen == u"paste") {
        QVERIFY(h.start());
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("haveTokenButton")), kWait);
        if (screen == u"make")
            QVERIFY(h.click(QStringLiteral("getStartedButton")));
        if (screen == u"paste")
            QVERIFY(h.click(QStringLiteral("haveTokenButton")));
        if (screen != u"welcome")
            QTRY_VERIFY_WITH_TIMEOUT(!h.item(QStringLiteral("haveTokenButton")), kWait);
    } else {
        QVERIFY(openRoadmap(h, roadmap));
        if (screen == u"card")
            openCard(h, QStringLiteral("Fix login"));
        if (screen == u"stats") {
            h.ui()->selection()->setActiveView(ActiveView::Stats);
            QTest::qWait(500);
        }
        if (screen == u"offline") {
            // The board as last loaded, with the offline strip and a move waiting to sync.
            h.ui()->queue()->enqueue(waitingMove(QStringLiteral("PVT_elsewhere"), QStringLiteral("PVTI_x")));
            QVERIFY(h.restart(false));
            QTRY_VERIFY_WITH_TIMEOUT(cardItem(h.window(), QStringLiteral("Fix login")), kWait);
        }
        if (screen == u"severalDevices") {
            QVERIFY(h.click(QStringLiteral("severalDevicesButton")));
            QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("openTokensButton")), kWait);
        }
        if (screen == u"signOut") {
            // With a change still waiting, signing out asks first.
            h.ui()->queue()->enqueue(waitingMove(QStringLiteral("PVT_elsewhere"), QStringLiteral("PVTI_x")));
            QVERIFY(h.click(QStringLiteral("signOutButton")));
            QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("confirmButton")), kWait);
        }
        if (screen == u"review") {
            // A change that could not sync: the board's strip, opened, and the card's chip.
            QQuickItem *card = cardItem(h.window(), QStringLiteral("Fix login"));
            QVERIFY(card);
            Change failed = waitingMove(roadmap.projectId, card->property("itemId").toString());
            failed.cardTitle = QStringLiteral("Fix login");
            failed.state = ChangeState::Failed;
            failed.message = QCoreApplication::translate("GitHubErrors", "GitHub didn't accept this change.");
            h.ui()->queue()->enqueue(failed);
            QVERIFY(h.clickWhenShown(QStringLiteral("reviewToggle")));
        }
    }
    QTest::qWait(200);
    const QStringList missing = unmarked(h, data);
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("not marked: ") + missing.join(QStringLiteral(" | "))));
}

void TranslationTest::englishCountsNeedNoTranslation()
{
    // English is the source language and ships no translation: one and several still read right,
    // as the singular is a text of its own and the plural's %n is filled in without a translation.
    QCoreApplication::removeTranslator(&m_pseudo);
    const auto cleanUp = qScopeGuard([this] { QCoreApplication::installTranslator(&m_pseudo); });
    UiHarness h;
    const Roadmap roadmap = seedRoadmap(h.github());
    QVERIFY(openRoadmap(h, roadmap));
    QStringList laneCounts;
    for (QQuickItem *item : visibleItems(h.window()))
        if (item->property("countTip").isValid())
            laneCounts << item->property("countTip").toString();
    QVERIFY2(laneCounts.contains(QStringLiteral("3 items")), qPrintable(laneCounts.join(u'|')));
    const QStringList titles{QStringLiteral("Fix login"), QStringLiteral("Write docs")};
    const QStringList strips{QStringLiteral("1 change couldn't sync to GitHub."),
                             QStringLiteral("2 changes couldn't sync to GitHub.")};
    for (int i = 0; i < titles.size(); ++i) {
        QQuickItem *card = cardItem(h.window(), titles.at(i));
        QVERIFY(card);
        Change failed = waitingMove(roadmap.projectId, card->property("itemId").toString());
        failed.state = ChangeState::Failed;
        h.ui()->queue()->enqueue(failed);
        QTRY_VERIFY2_WITH_TIMEOUT(h.shows(strips.at(i)), qPrintable(h.texts().join(u'|')), kWait);
    }
    QCOMPARE(QCoreApplication::translate("TimeText", "%n days ago", nullptr, 2), QStringLiteral("2 days ago"));
}

void TranslationTest::theSystemLanguagesTranslationIsLoaded()
{
    // An installed translation is found by the system's language, region or not.
    QTemporaryDir folder;
    QVERIFY(QFile::copy(kPseudo, folder.filePath(QStringLiteral("quorvel_de.qm"))));
    QCoreApplication::removeTranslator(&m_pseudo);
    const auto cleanUp = qScopeGuard([this] { QCoreApplication::installTranslator(&m_pseudo); });
    const char *context = "quorvel::AddressOpener";
    const char *source = "None of your boards is at %1.";
    QCOMPARE(QCoreApplication::translate(context, source), QString::fromLatin1(source));

    QVERIFY(!installSystemTranslation(*QCoreApplication::instance(), QLocale(QStringLiteral("fr_FR")),
                                      {folder.path()}));
    QCOMPARE(QCoreApplication::translate(context, source), QString::fromLatin1(source));
    QVERIFY(installSystemTranslation(*QCoreApplication::instance(), QLocale(QStringLiteral("de_AT")),
                                     {folder.path()}));
    QCOMPARE(QCoreApplication::translate(context, source), QStringLiteral("⟦None of your boards is at %1.⟧"));
}

QTEST_MAIN(TranslationTest)
#include "translation_test.moc"
