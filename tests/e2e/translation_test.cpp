// Every text the interface shows is marked for translation: with the pseudo-translation the build
// makes from the template (each text between ⟦ ⟧), a screen showing a text without the markers
// that is not GitHub's data has a text nobody can translate. And the program picks up a
// translation installed for the system's language.
#include "board_driving.h"
#include "shell/translations.h"
#include "state/selection_state.h"
#include "ui/shell/interface_setup.h"
#include "ui_harness.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace quorvel;
using namespace quorvel::driving;

namespace {

const QString kPseudo = QStringLiteral(QUORVEL_PSEUDO_QM);

// Texts that carry no words: numbers, counts, punctuation, an empty field.
bool wordless(const QString &text)
{
    static const QRegularExpression letters(QStringLiteral("\\p{L}"));
    return !text.contains(letters);
}

// The texts on screen that are neither marked, nor GitHub's data, nor wordless.
QStringList unmarked(UiHarness &h, const QStringList &data)
{
    QStringList out;
    for (const QString &text : h.texts()) {
        if (text.contains(u'⟦') || wordless(text) || data.contains(text))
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
    QTest::addColumn<bool>("marked"); // false: the screen's texts are not all marked yet
    QTest::newRow("welcome") << "welcome" << true;
    QTest::newRow("board") << "board" << false;
    QTest::newRow("card panel") << "card" << false;
    QTest::newRow("stats") << "stats" << false;
}

void TranslationTest::everyShownTextIsMarked()
{
    QFETCH(QString, screen);
    QFETCH(bool, marked);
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
    if (screen == u"welcome") {
        QVERIFY(h.start());
        QTRY_COMPARE_WITH_TIMEOUT(h.screen(), QStringLiteral("onboarding"), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(h.item(QStringLiteral("haveTokenButton")), kWait);
    } else {
        QVERIFY(openRoadmap(h, roadmap));
        if (screen == u"card")
            openCard(h, QStringLiteral("Fix login"));
        if (screen == u"stats") {
            h.ui()->selection()->setActiveView(QStringLiteral("stats"));
            QTest::qWait(500);
        }
    }
    QTest::qWait(200);
    const QStringList missing = unmarked(h, data);
    if (!marked)
        QEXPECT_FAIL("", "this screen's texts are not all marked for translation yet", Continue);
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("not marked: ") + missing.join(QStringLiteral(" | "))));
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
