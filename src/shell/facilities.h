#pragma once

#include <memory>

class QNetworkAccessManager;

namespace quorvel {

class KeyValueStoreFacility;
class HttpFacility;
class ExternalLinkOpener;
class ExternalLinks;
struct TipsFacility;
class WindowStateFacility;
class TokenCommands;
class CommandBridge;

// The native facilities, registered at start in this order and alive until the program ends.
struct Facilities {
    std::unique_ptr<KeyValueStoreFacility> store;
    std::unique_ptr<QNetworkAccessManager> network; // the one manager every request goes through
    std::unique_ptr<HttpFacility> http;
    std::unique_ptr<ExternalLinkOpener> links;
    std::unique_ptr<ExternalLinks> linkHandler; // what QML calls as ExternalLinks.open(url)
    std::unique_ptr<TipsFacility> tips;
    std::unique_ptr<WindowStateFacility> windowState;
    std::unique_ptr<TokenCommands> tokens;
    std::unique_ptr<CommandBridge> commands;

    Facilities();
    ~Facilities();
    Facilities(Facilities &&) noexcept;
    Facilities &operator=(Facilities &&) noexcept;
};

} // namespace quorvel
