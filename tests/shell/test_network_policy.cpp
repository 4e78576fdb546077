/*
 * Checks the network confinement of the shell at three levels: a pure test of which image URLs
 * pass, the URL interceptor's verdict for each kind of URL the QML engine resolves, and the
 * restricted access manager's refusals. A confined QQmlEngine then loads real QML documents to
 * prove the pieces work together. A RecordingProxy installed as the application-wide proxy catches
 * the first line of every connection that actually leaves the process. That lets the tests show
 * both that refused loads never touch the network and that an allowed one does. Each
 * RecordingProxy resets the application proxy when destroyed, so it must outlive nothing beyond
 * its own test.
 */
#include "shell/network_policy.h"

#include <QFile>
#include <QLibraryInfo>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

using namespace quorvel;

namespace {

// A loopback HTTP proxy that never answers: every request the program really sends, plain or TLS,
// shows up here as its first line and then hangs.
class RecordingProxy : public QObject {
public:
    // Each accepted connection gets its own readyRead handler, connected with the socket as
    // context so it stops when the socket is gone.
    RecordingProxy()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Several connections can queue up before this handler runs, so the loop drains every
            // pending one rather than taking only the first.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The "seen" property limits recording to the first complete line of each
                    // connection; bytes that follow on the same socket, such as a TLS handshake
                    // after CONNECT, are ignored.
                    if (socket->canReadLine() && !socket->property("seen").toBool()) {
                        socket->setProperty("seen", true);
                        requests << QString::fromLatin1(socket->readLine().trimmed());
                    }
                });
            }
        });
        // Port 0 lets the system choose a free port; if listening fails, QVERIFY marks the test
        // failed and returns from the constructor before the proxy is installed.
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        // As the application proxy, this server receives every request from any
        // QNetworkAccessManager that sets no proxy of its own. HTTPS requests arrive as a CONNECT
        // line naming host and port.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_server.serverPort()));
    }
    // Restores NoProxy rather than any proxy that was set before, so the next test starts without
    // interception.
    ~RecordingProxy() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    // First line of each connection in arrival order, for example one starting "CONNECT
    // avatars.githubusercontent.com:443 ".
    QStringList requests;

private:
    QTcpServer m_server;
};

// Joins the path as plain text without normalising it, so "../" segments reach the interceptor
// unchanged and it must judge them itself.
QString qtModuleFile(const char *relative)
{
    return QUrl::fromLocalFile(QLibraryInfo::path(QLibraryInfo::QmlImportsPath) + QLatin1Char('/') +
                               QLatin1String(relative))
        .toString();
}

// The documents are read from the source tree and handed to the engine as if they were resources.
QByteArray testDocument(const char *name)
{
    // QUORVEL_SOURCE_DIR must expand to a string literal, because it is concatenated with the
    // literal at compile time.
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/shell/qml/") + QLatin1String(name));
    // A missing or unreadable document yields empty data; create() then fails and the QVERIFY2
    // calls print the component's errorString.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestNetworkPolicy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows fix the host rule. Subdomains of the user-content domain pass, but the bare domain
    // does not. The web host passes only exactly, not its subdomains. Only https is accepted, only
    // on the default port, and the host is compared without regard to case.
    void imageUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("avatar") << "https://avatars.githubusercontent.com/u/583231?v=4" << true;
        QTest::newRow("user-content subdomain")
            << "https://user-images.githubusercontent.com/1/a.png" << true;
        QTest::newRow("nested subdomain")
            << "https://private-user-images.x.githubusercontent.com/a.png" << true;
        QTest::newRow("web host") << "https://github.com/octo.png" << true;
        QTest::newRow("upper-case host") << "https://AVATARS.GitHubUserContent.com/u/1" << true;
        QTest::newRow("bare user-content host") << "https://githubusercontent.com/a.png" << false;
        QTest::newRow("web host subdomain") << "https://gist.github.com/a.png" << false;
        QTest::newRow("api host") << "https://api.github.com/user" << false;
        QTest::newRow("plain http avatar") << "http://avatars.githubusercontent.com/u/1" << false;
        QTest::newRow("other host") << "https://example.com/a.png" << false;
        // A host that merely ends with the allowed name is refused, so a suffix match must fall on
        // a dot boundary.
        QTest::newRow("look-alike") << "https://evilgithubusercontent.com/a.png" << false;
        QTest::newRow("suffix trick") << "https://github.com.example.org/a.png" << false;
        // An explicit non-default port is refused even on an exact allowed host.
        QTest::newRow("other port") << "https://github.com:8443/a.png" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
    }

    void imageUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedImageUrl(QUrl(url)), allowed);
    }

    // The interceptor's verdict depends on the DataType. Documents, scripts and qmldir files must
    // come from qrc or from inside Qt's QML import folder. Plain URL values pass for qrc, the
    // image provider scheme, and https on a set of hosts wider than the image rule, such as the
    // payment link.
    void engineUrls_data()
    {
        using T = QQmlAbstractUrlInterceptor::DataType;
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("our document") << "qrc:/Quorvel/Shell/Main.qml" << int(T::QmlFile) << true;
        QTest::newRow("our qmldir") << "qrc:/Quorvel/Common/qmldir" << int(T::QmldirFile) << true;
        QTest::newRow("qt's own module")
            << qtModuleFile("QtQuick/Controls/Basic/Button.qml") << int(T::QmlFile) << true;
        // After resolving the "../" segments this path lies outside the import folder, so a plain
        // prefix test on the raw text would wrongly accept it.
        QTest::newRow("escape from qt's folder")
            << qtModuleFile("QtQuick/../../../../../../tmp/Evil.qml") << int(T::QmlFile) << false;
        QTest::newRow("document on disk") << "file:///tmp/Main.qml" << int(T::QmlFile) << false;
        QTest::newRow("remote document")
            << "https://raw.githubusercontent.com/o/r/m/Evil.qml" << int(T::QmlFile) << false;
        // Hosts allowed for URL values are still refused as sources of code or qmldir files.
        QTest::newRow("remote script") << "https://github.com/evil.js" << int(T::JavaScriptFile) << false;
        QTest::newRow("remote qmldir") << "https://github.com/qmldir" << int(T::QmldirFile) << false;
        QTest::newRow("avatar value")
            << "https://avatars.githubusercontent.com/u/1" << int(T::UrlString) << true;
        QTest::newRow("page link value") << "https://github.com/o/r/issues/1" << int(T::UrlString) << true;
        QTest::newRow("payment link value") << "https://buy.stripe.com/x" << int(T::UrlString) << true;
        QTest::newRow("image provider") << "image://avatar/octo" << int(T::UrlString) << true;
        QTest::newRow("resource image") << "qrc:/Quorvel/Common/icons/x.svg" << int(T::UrlString) << true;
        QTest::newRow("other host value") << "https://example.com/a.png" << int(T::UrlString) << false;
        QTest::newRow("plain http value") << "http://github.com/a.png" << int(T::UrlString) << false;
        QTest::newRow("file value") << "file:///home/me/.ssh/id_rsa" << int(T::UrlString) << false;
    }

    void engineUrls()
    {
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(bool, allowed);
        ResourceOnlyUrlInterceptor interceptor;
        // A refusal is reported as an empty QUrl; an accepted URL comes back unchanged, as the
        // comparison below expects.
        const QUrl result = interceptor.intercept(QUrl(url), QQmlAbstractUrlInterceptor::DataType(type));
        QCOMPARE(result, allowed ? QUrl(url) : QUrl());
    }

    // Every refused request must finish on its own with ContentAccessDenied and an empty body,
    // while the proxy records nothing.
    void refusedRequestFailsWithoutNetwork()
    {
        RecordingProxy proxy;
        RestrictedNetworkAccessManager nam;
        for (const char *url : {"https://example.com/a.png", "http://avatars.githubusercontent.com/u/1",
                                "https://api.github.com/user"}) {
            std::unique_ptr<QNetworkReply> reply(nam.get(QNetworkRequest(QUrl(QLatin1String(url)))));
            // The spy is created after get() returns, so finished must be emitted later from the
            // event loop; if it fired inside get(), the spy would miss it and wait() would time
            // out.
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            QVERIFY(finished.wait());
            QCOMPARE(reply->error(), QNetworkReply::ContentAccessDenied);
            QVERIFY(reply->readAll().isEmpty());
        }
        // Not even an allowed host may be written to.
        std::unique_ptr<QNetworkReply> post(
            nam.post(QNetworkRequest(QUrl(QStringLiteral("https://github.com/x"))), QByteArray("x")));
        QSignalSpy finished(post.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(post->error(), QNetworkReply::ContentAccessDenied);
        // An empty list, checked after all replies have finished, shows that no refused request
        // opened a connection.
        QCOMPARE(proxy.requests, QStringList());
    }

    // Through a confined engine, as the interface would: only the allowed image is requested.
    void engineRequestsOnlyAllowedImages()
    {
        RecordingProxy proxy;
        QQmlEngine engine;
        // The engine is confined before any component is created from it, so every load below goes
        // through the policy.
        confineEngine(engine);

        QQmlComponent refused(&engine);
        // The qrc base URL makes the document count as one of the program's own resources; the
        // "document on disk" row shows that a file: URL would be refused.
        refused.setData(testDocument("RefusedLoads.qml"), QUrl(QStringLiteral("qrc:/test/RefusedLoads.qml")));
        std::unique_ptr<QObject> root(refused.create());
        QVERIFY2(root, qPrintable(refused.errorString()));

        // Each refused load ends on its own; one that reached the silent proxy would hang in Loading.
        const auto images = root->findChildren<QObject *>(QStringLiteral("image"));
        // The test document holds five images, and all of them are expected to be refused.
        QCOMPARE(images.size(), 5);
        for (QObject *image : images) {
            // A refused load ends in Error on its own, whereas a load that reached the silent
            // proxy stays in Loading until QTRY_VERIFY times out.
            QTRY_VERIFY(image->property("status").toInt() != 2 /* Image.Loading */);
            QVERIFY(image->property("status").toInt() != 1 /* Image.Ready */);
        }
        QObject *loader = root->findChild<QObject *>(QStringLiteral("loader"));
        QTRY_VERIFY(loader->property("status").toInt() != 2 /* Loader.Loading */);
        QCOMPARE(loader->property("item").value<QObject *>(), nullptr);
        // A failed XMLHttpRequest still reaches DONE, but with status 0.
        QTRY_COMPARE(root->property("xhrState").toInt(), 4 /* DONE */);
        QCOMPARE(root->property("xhrStatus").toInt(), 0);

        // The allowed avatar does go out (here to the proxy), which shows the check above could see one.
        QQmlComponent allowed(&engine);
        allowed.setData(testDocument("AllowedAvatar.qml"),
                        QUrl(QStringLiteral("qrc:/test/AllowedAvatar.qml")));
        std::unique_ptr<QObject> avatar(allowed.create());
        QVERIFY2(avatar, qPrintable(allowed.errorString()));
        // Exactly one request counts both ways: the avatar went out, and nothing from the refused
        // document, loaded earlier through the same proxy, did.
        QTRY_COMPARE(proxy.requests.size(), 1);
        // HTTPS through an HTTP proxy opens with CONNECT; the trailing space pins the port to
        // exactly 443.
        QVERIFY2(
            proxy.requests.first().startsWith(QLatin1String("CONNECT avatars.githubusercontent.com:443 ")),
            qPrintable(proxy.requests.first()));
    }
};

QTEST_MAIN(TestNetworkPolicy)
#include "test_network_policy.moc"
