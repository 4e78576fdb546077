// glib and libsecret come first and no Qt header is included here: glib uses "signals" as a
// member name, which Qt's keyword macro would rewrite.
#include <libsecret/secret.h>

#include "token_store/libsecret_keyring.h"

#include <memory>

namespace quorvel::keyring {

namespace {

const SecretSchema *schema()
{
    // DONT_MATCH_NAME: items are found by service and account alone, whatever schema wrote them.
    static const SecretSchema s = {"com.mossdeck.app.Secret",
                                   SECRET_SCHEMA_DONT_MATCH_NAME,
                                   {
                                       {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                   },
                                   0,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};
    return &s;
}

struct ErrorFree {
    void operator()(GError *e) const { g_error_free(e); }
};
struct ObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
struct TableUnref {
    void operator()(GHashTable *t) const { g_hash_table_unref(t); }
};
struct ValueUnref {
    void operator()(SecretValue *v) const { secret_value_unref(v); }
};

Outcome failure(Outcome::Status status, GError *error)
{
    std::unique_ptr<GError, ErrorFree> owned(error);
    return Outcome{status, error && error->message ? error->message : "unknown keyring error"};
}

std::unique_ptr<GHashTable, TableUnref> attributes(const std::string &service, const std::string &account)
{
    return std::unique_ptr<GHashTable, TableUnref>(
        secret_attributes_build(schema(), "service", service.c_str(), "account", account.c_str(), nullptr));
}

} // namespace

struct Session::Connection {
    std::unique_ptr<SecretService, ObjectUnref> service;
};

Session::Session() = default;

Session::~Session()
{
    delete m_connection;
}

Session::Connection *Session::connection(Outcome &problem)
{
    if (!m_opened) {
        m_opened = true;
        GError *error = nullptr;
        SecretService *service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                          SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        if (service) {
            if (error)
                g_error_free(error);
            m_connection = new Connection{std::unique_ptr<SecretService, ObjectUnref>(service)};
        } else {
            m_openProblem = failure(Outcome::Status::Unavailable, error);
        }
    }
    if (!m_connection)
        problem = m_openProblem;
    return m_connection;
}

Outcome Session::lookup(const std::string &service, const std::string &account)
{
    Outcome problem;
    Connection *connected = connection(problem);
    if (!connected)
        return problem;
    GError *error = nullptr;
    auto attrs = attributes(service, account);
    std::unique_ptr<SecretValue, ValueUnref> value(
        secret_service_lookup_sync(connected->service.get(), schema(), attrs.get(), nullptr, &error));
    if (error)
        return failure(Outcome::Status::Failed, error);
    if (!value)
        return Outcome{Outcome::Status::NotFound, {}};
    gsize length = 0;
    const gchar *bytes = secret_value_get(value.get(), &length);
    if (length > 0 && !g_utf8_validate(bytes, static_cast<gssize>(length), nullptr))
        return Outcome{Outcome::Status::NotText, "keyring item is not text"};
    return Outcome{Outcome::Status::Ok, std::string(bytes ? bytes : "", length)};
}

Outcome Session::store(const std::string &service, const std::string &account, const std::string &label,
                       const std::string &secret)
{
    Outcome problem;
    Connection *connected = connection(problem);
    if (!connected)
        return problem;
    GError *error = nullptr;
    auto attrs = attributes(service, account);
    std::unique_ptr<SecretValue, ValueUnref> value(
        secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    const gboolean stored =
        secret_service_store_sync(connected->service.get(), schema(), attrs.get(), SECRET_COLLECTION_DEFAULT,
                                  label.c_str(), value.get(), nullptr, &error);
    if (!stored || error)
        return failure(Outcome::Status::Failed, error);
    return Outcome{};
}

Outcome Session::clear(const std::string &service, const std::string &account)
{
    Outcome problem;
    Connection *connected = connection(problem);
    if (!connected)
        return problem;
    GError *error = nullptr;
    auto attrs = attributes(service, account);
    // FALSE without an error means nothing matched, which is what deleting wants anyway.
    secret_service_clear_sync(connected->service.get(), schema(), attrs.get(), nullptr, &error);
    if (error)
        return failure(Outcome::Status::Failed, error);
    return Outcome{};
}

} // namespace quorvel::keyring
