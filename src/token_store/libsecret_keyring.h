#pragma once

// Plain C++ view of the system keyring (Secret Service, through libsecret). Deliberately free of
// Qt and glib types: glib's headers and Qt's keyword macros cannot meet in one file.

#include <string>

namespace quorvel::keyring {

struct Outcome {
    enum class Status {
        Ok,
        NotFound,    // lookup: no item with these attributes
        Unavailable, // no Secret Service could be reached
        Failed,      // the service answered with an error
        NotText,     // lookup: the item's bytes are not UTF-8
    };
    Status status = Status::Ok;
    std::string text; // the secret for a successful lookup, else libsecret's message
};

// One private connection to the Secret Service, opened on first use and closed when the session
// is dropped. Opening costs far more than an operation, so the items of one command share a
// session; nothing of it outlives the command. A failure to open is kept for the session's life.
// Items are found by exactly service and account.
class Session {
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    Outcome lookup(const std::string &service, const std::string &account);
    // Creates the item in the default collection or replaces the secret of the one that matches.
    Outcome store(const std::string &service, const std::string &account, const std::string &label,
                  const std::string &secret);
    // Deletes every matching item; none matching is a success.
    Outcome clear(const std::string &service, const std::string &account);

private:
    struct Connection;
    Connection *connection(Outcome &problem);

    Connection *m_connection = nullptr;
    bool m_opened = false;
    Outcome m_openProblem;
};

} // namespace quorvel::keyring
