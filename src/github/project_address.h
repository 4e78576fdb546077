#pragma once

#include <QString>
#include <optional>

namespace quorvel {

// A board named by its address on GitHub: whose it is and its number.
struct ProjectAddress {
    enum class Owner { Organization, User };
    Owner owner = Owner::User;
    QString login;
    int number = 0;
    bool operator==(const ProjectAddress &) const = default;
};

// Reads "https://github.com/orgs/<org>/projects/<n>" or "https://github.com/users/<user>/projects/<n>",
// as copied from the browser: surrounding spaces, "http", a missing scheme, "www.", a trailing
// slash, a view path ("/views/2"), a query or a fragment are all accepted. Anything else is empty.
[[nodiscard]] std::optional<ProjectAddress> parseProjectAddress(const QString &text);

// The address of a board on github.com, as parseProjectAddress reads it back.
[[nodiscard]] QString projectAddressText(const ProjectAddress &address);

} // namespace quorvel
