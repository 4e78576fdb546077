#pragma once

#include "fake_github.h"
#include "github/connectivity_monitor.h"
#include "github/errors.h"
#include "github/transport.h"
#include "shell/http_facility.h"
#include "task_wait.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QTest>
#include <exception>
#include <functional>
#include <memory>

namespace quorvel::testing {

template <typename E> const E *as(const std::exception_ptr &error, std::unique_ptr<E> &holder)
{
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        holder = std::make_unique<E>(e);
        return holder.get();
    } catch (...) {
        return nullptr;
    }
}

// The name of the error class a failure was thrown as ("none" when it succeeded).
inline QString errorName(const std::exception_ptr &error)
{
    if (!error)
        return QStringLiteral("none");
    try {
        std::rethrow_exception(error);
    } catch (const GitHubError &e) {
        return e.name();
    } catch (const HttpError &) {
        return QStringLiteral("HttpError");
    } catch (...) {
        return QStringLiteral("other");
    }
}

inline int statusOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const GitHubApiError &e) {
        return e.status();
    } catch (...) {
        return -1;
    }
}

// The fake GitHub on loopback with the program's GitHub access wired to it, as the app wires it.
struct GitHubRig {
    fakegithub::FakeGitHub fake;
    QNetworkAccessManager network;
    std::unique_ptr<HttpFacility> http;
    std::unique_ptr<ConnectivityMonitor> monitor;
    std::unique_ptr<GitHubTransport> transport;
    QStringList reports; // "contact" and "unreachable", in the order the transport reported them

    GitHubRig()
    {
        if (!fake.start())
            qFatal("the fake GitHub could not listen");
        // Test builds let this variable stand in for GitHub's API base.
        qputenv("QUORVEL_DEV_API_URL", fake.baseUrl().toString().toUtf8());
        http = std::make_unique<HttpFacility>(&network);
        monitor = std::make_unique<ConnectivityMonitor>(http.get(), githubApiBase());
        transport = std::make_unique<GitHubTransport>(http.get(), githubApiBase(), monitor.get());
        QObject::connect(monitor.get(), &ConnectivityMonitor::contactRecorded, monitor.get(),
                         [this] { reports.append(QStringLiteral("contact")); });
        QObject::connect(monitor.get(), &ConnectivityMonitor::unreachableRecorded, monitor.get(),
                         [this] { reports.append(QStringLiteral("unreachable")); });
    }
};

inline constexpr auto kToken = "ghp_testtoken0123456789";

} // namespace quorvel::testing
