/*
 * Checks which links get handed to the system browser and in what form. A table pairs each input
 * with the URL expected to reach the launcher and the console warning expected, and each row goes
 * through openExternal with a launcher that only records. Further tests cover a launcher that
 * reports failure, and the QML-facing ExternalLinks object, which must apply the same rules.
 */
#include "shell/external_links.h"

#include <QtTest>

using namespace quorvel;

class TestExternalLinks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openExternal_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("opened");  // what reaches the browser; empty: nothing
        QTest::addColumn<QString>("warning"); // the console line; empty: none

        // Every refusal warning is this prefix followed by the input exactly as given, so the
        // refusal rows below append their own URL to it.
        const QString blocked = QStringLiteral("openExternal: blocked or failed not allowed to open ");
        // Opened: GitHub's web host, its subdomains and the payment-link host, over https.
        QTest::newRow("github page") << "https://github.com/octo/repo/issues/3"
                                     << "https://github.com/octo/repo/issues/3"
                                     << "";
        QTest::newRow("token page") << "https://github.com/settings/tokens/new?scopes=repo"
                                    << "https://github.com/settings/tokens/new?scopes=repo"
                                    << "";
        QTest::newRow("subdomain") << "https://docs.github.com/en"
                                   << "https://docs.github.com/en"
                                   << "";
        QTest::newRow("payment link") << "https://buy.stripe.com/abc"
                                      << "https://buy.stripe.com/abc"
                                      << "";
        // Leading spaces are trimmed, the host is lowercased and the empty path becomes "/", so
        // the launched string gains a trailing slash.
        QTest::newRow("normalised host and path") << "  https://GitHub.com"
                                                  << "https://github.com/"
                                                  << "";
        // Port 443 is the https default and drops out of the launched URL; any other port, as in
        // the "other port" row, is refused.
        QTest::newRow("explicit default port") << "https://github.com:443/a"
                                               << "https://github.com/a"
                                               << "";
        // Silently ignored: not an absolute https URL.
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("relative") << "/octo/repo"
                                  << ""
                                  << "";
        QTest::newRow("no scheme") << "github.com/octo"
                                   << ""
                                   << "";
        QTest::newRow("http") << "http://github.com/octo"
                              << ""
                              << "";
        QTest::newRow("mailto") << "mailto:octo@github.com"
                                << ""
                                << "";
        QTest::newRow("tel") << "tel:+123"
                             << ""
                             << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << ""
                                    << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << ""
                              << "";
        // Refused with the warning: https, but not one of the opener's hosts.
        QTest::newRow("other host") << "https://example.com/x"
                                    << "" << blocked + "https://example.com/x";
        // The expected results require a whole-host or dot-separated suffix match: this host
        // merely starts with github.com, and the next one ends in it without the dot.
        QTest::newRow("look-alike suffix") << "https://github.com.evil.example/x"
                                           << "" << blocked + "https://github.com.evil.example/x";
        QTest::newRow("look-alike prefix") << "https://evilgithub.com/x"
                                           << "" << blocked + "https://evilgithub.com/x";
        // Only the payment-link subdomain is accepted, not the domain above it.
        QTest::newRow("payment host's parent") << "https://stripe.com/x"
                                               << "" << blocked + "https://stripe.com/x";
        QTest::newRow("api host is not a page") << "https://api.github.com.attacker.io/"
                                                << "" << blocked + "https://api.github.com.attacker.io/";
        QTest::newRow("other port") << "https://github.com:8443/x"
                                    << "" << blocked + "https://github.com:8443/x";
    }

    void openExternal()
    {
        QFETCH(QString, input);
        QFETCH(QString, opened);
        QFETCH(QString, warning);

        QList<QUrl> launched;
        // The launcher records every URL and reports success, so only the opener's own checks
        // decide what gets launched.
        ExternalLinkOpener opener([&](const QUrl &url) {
            launched << url;
            return true;
        });
        // ignoreMessage must be registered before the call that warns. failOnWarning then fails
        // the row on any other warning, so the silently ignored rows must print nothing at all.
        if (!warning.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        quorvel::openExternal(opener, input);

        if (opened.isEmpty()) {
            QVERIFY(launched.isEmpty());
        } else {
            // Exactly one launch, compared as a string so that the normalised form is what gets
            // checked.
            QCOMPARE(launched.size(), 1);
            QCOMPARE(launched.first().toString(), opened);
        }
    }

    void failedLaunchWarns()
    {
        // A launcher that returns false produces the same prefix with a different reason after it.
        ExternalLinkOpener opener([](const QUrl &) { return false; });
        QTest::ignoreMessage(QtWarningMsg,
                             "openExternal: blocked or failed the default browser could not open "
                             "https://github.com/octo");
        quorvel::openExternal(opener, QStringLiteral("https://github.com/octo"));
    }

    void qmlHandlerOpensThroughTheSameRules()
    {
        QList<QUrl> launched;
        ExternalLinkOpener opener([&](const QUrl &url) {
            launched << url;
            return true;
        });
        ExternalLinks links(opener);
        // invokeMethod succeeding shows open is reachable through the meta-object as QML reaches
        // it. The http call also returns true here, even though nothing is launched.
        QVERIFY(QMetaObject::invokeMethod(&links, "open",
                                          Q_ARG(QString, QStringLiteral("https://github.com/o"))));
        QVERIFY(
            QMetaObject::invokeMethod(&links, "open", Q_ARG(QString, QStringLiteral("http://github.com/o"))));
        // Only the https URL reached the launcher; the http one was dropped by the same rules as
        // openExternal.
        QCOMPARE(launched, QList<QUrl>{QUrl(QStringLiteral("https://github.com/o"))});
    }
};

QTEST_GUILESS_MAIN(TestExternalLinks)
#include "test_external_links.moc"
