/*
 * Tests tokenFingerprint and carriesToken. Per the data, the fingerprint is the SHA-256 of the
 * token's UTF-8 bytes cut to 6 bytes and written as 12 lowercase hex characters; it is stable and
 * differs for tokens one character apart. carriesToken reports whether a text contains the token
 * as an exact, case-sensitive substring, guarding only tokens of at least 8 characters and never
 * an empty one.
 */
#include "state/token_fingerprint.h"
#include "state/token_guard.h"

#include <QTest>

using namespace quorvel;

class TestTokenFingerprint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fingerprint_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        // Known SHA-256 digests, cut to their first 6 bytes.
        QTest::newRow("abc") << "abc"
                             << "ba7816bf8f01";
        QTest::newRow("empty") << ""
                               << "e3b0c44298fc";
        // UTF-8 bytes, not UTF-16: "é" is C3 A9.
        QTest::newRow("non-ascii") << QString::fromUtf8("\xc3\xa9") << "4a99557e4033";
    }
    void fingerprint()
    {
        QFETCH(QString, token);
        QFETCH(QString, expected);
        QCOMPARE(tokenFingerprint(token), expected);
        // Calling twice checks that the fingerprint holds no per-call state.
        QCOMPARE(tokenFingerprint(token), tokenFingerprint(token));
    }

    void twoTokensTwoFingerprints()
    {
        const QString a = tokenFingerprint(QStringLiteral("ghp_aaaaaaaaaaaaaaaa"));
        const QString b = tokenFingerprint(QStringLiteral("ghp_aaaaaaaaaaaaaaab"));
        QCOMPARE(a.size(), 12);
        QVERIFY(a != b);
        // The fingerprint shows nothing of the token text, not even its prefix.
        QVERIFY(!a.contains(QStringLiteral("ghp_")));
    }

    // "exactly 8" and "too short to guard" fix the minimum guarded length at 8: a 7-character
    // token is never reported, even when present.
    void guard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("carries");
        QTest::newRow("holds token") << R"({"body":"my ghp_secret123 here"})"
                                     << "ghp_secret123" << true;
        QTest::newRow("exactly 8") << "xx12345678yy"
                                   << "12345678" << true;
        QTest::newRow("too short to guard") << "xx1234567yy"
                                            << "1234567" << false;
        QTest::newRow("no token") << "anything"
                                  << "" << false;
        QTest::newRow("other text") << R"({"body":"hello"})"
                                    << "ghp_secret123" << false;
        QTest::newRow("case differs") << "GHP_SECRET123"
                                      << "ghp_secret123" << false;
    }
    void guard()
    {
        QFETCH(QString, text);
        QFETCH(QString, token);
        QFETCH(bool, carries);
        QCOMPARE(carriesToken(text, token), carries);
    }
};

QTEST_GUILESS_MAIN(TestTokenFingerprint)
#include "test_token_fingerprint.moc"
