// glib and libsecret come first and no Qt header is included here: glib uses "signals" as a
// member name, which Qt's keyword macro would rewrite.
#include <libsecret/secret.h>

#include "token_store/libsecret_keyring.h"

#include <dlfcn.h>
#include <memory>

namespace quorvel::keyring {

namespace {

// libsecret and the GObject libraries under it are opened on the first keyring command, which
// runs off the GUI thread, instead of with the program: loading and linking them took about
// 10 ms of every start before its first line ran. glib itself is already loaded by Qt.
struct Api {
    // True only when the library opened and all ten symbols resolved. Sessions check this before
    // calling through the pointers, which may otherwise be null.
    bool loaded = false;
    decltype(&secret_service_get_type) serviceType = nullptr;
    decltype(&secret_service_open_sync) open = nullptr;
    decltype(&secret_service_lookup_sync) lookup = nullptr;
    decltype(&secret_service_store_sync) store = nullptr;
    decltype(&secret_service_clear_sync) clear = nullptr;
    decltype(&secret_attributes_build) attributesBuild = nullptr;
    decltype(&secret_value_new) valueNew = nullptr;
    decltype(&secret_value_get) valueGet = nullptr;
    decltype(&secret_value_unref) valueUnref = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
};

// Casts the dlsym result to the exact pointer type taken from the libsecret declaration, so calls
// keep their compile-time signature. A missing symbol leaves null and returns false.
template <typename F> bool resolve(void *library, const char *name, F &function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

const Api &api()
{
    // A function-local static: loading happens once, on the first call, and concurrent first
    // callers wait for that one initialisation. If dlopen fails, the default Api with loaded false
    // is kept for the whole process and loading is never retried.
    static const Api loaded = [] {
        Api a;
        // Never closed: the library stays for the process, as a linked one would.
        void *library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return a;
        // The && chain stops at the first missing symbol and leaves later pointers null. loaded
        // then stays false, so a partly resolved set is never used.
        a.loaded = resolve(library, "secret_service_get_type", a.serviceType) &&
                   resolve(library, "secret_service_open_sync", a.open) &&
                   resolve(library, "secret_service_lookup_sync", a.lookup) &&
                   resolve(library, "secret_service_store_sync", a.store) &&
                   resolve(library, "secret_service_clear_sync", a.clear) &&
                   resolve(library, "secret_attributes_build", a.attributesBuild) &&
                   resolve(library, "secret_value_new", a.valueNew) &&
                   resolve(library, "secret_value_get", a.valueGet) &&
                   resolve(library, "secret_value_unref", a.valueUnref) &&
                   resolve(library, "g_object_unref", a.objectUnref);
        return a;
    }();
    return loaded;
}

// The attribute list ends with a null-name entry, which marks its end for libsecret. The trailing
// zero and nulls fill the schema's reserved members.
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

// Deleters that let unique_ptr release GLib and libsecret objects on every return path. The object
// and value ones call through api(), so they are only reached after loading succeeded.
struct ErrorFree {
    void operator()(GError *e) const { g_error_free(e); }
};
struct ObjectUnref {
    void operator()(gpointer o) const { api().objectUnref(o); }
};
struct TableUnref {
    void operator()(GHashTable *t) const { g_hash_table_unref(t); }
};
struct ValueUnref {
    void operator()(SecretValue *v) const { api().valueUnref(v); }
};

// Takes ownership of the GError, which may be null, and frees it after copying its message into
// the Outcome. A null error or message gets a generic text.
Outcome failure(Outcome::Status status, GError *error)
{
    std::unique_ptr<GError, ErrorFree> owned(error);
    return Outcome{status, error && error->message ? error->message : "unknown keyring error"};
}

// Builds the two-attribute match table; the nullptr ends the builder's variable argument list.
std::unique_ptr<GHashTable, TableUnref> attributes(const std::string &service, const std::string &account)
{
    return std::unique_ptr<GHashTable, TableUnref>(
        api().attributesBuild(schema(), "service", service.c_str(), "account", account.c_str(), nullptr));
}

} // namespace

// Holds the opened service; its unique_ptr releases it through g_object_unref when the Connection
// is deleted.
struct Session::Connection {
    std::unique_ptr<SecretService, ObjectUnref> service;
};

Session::Session() = default;

// The Connection is held as a raw pointer and freed here, which in turn releases the service
// object.
Session::~Session()
{
    delete m_connection;
}

Session::Connection *Session::connection(Outcome &problem)
{
    // Opening is tried once per Session. m_opened is set before the attempt, so a failure is kept
    // in m_openProblem and every later call gets the same outcome without retrying.
    if (!m_opened) {
        m_opened = true;
        if (!api().loaded) {
            m_openProblem = Outcome{Outcome::Status::Unavailable, "libsecret could not be loaded"};
            problem = m_openProblem;
            return nullptr;
        }
        GError *error = nullptr;
        // Opens the service with a secret-transfer session and no cancellable. A non-null service
        // with an error set still counts as success, and the error is freed.
        SecretService *service =
            api().open(api().serviceType(), nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
        if (service) {
            if (error)
                g_error_free(error);
            m_connection = new Connection{std::unique_ptr<SecretService, ObjectUnref>(service)};
        } else {
            m_openProblem = failure(Outcome::Status::Unavailable, error);
        }
    }
    // Also reached on later calls, where problem is filled from the remembered open outcome.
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
    // An error wins over any value. A null value without an error means no item matched and is
    // reported as NotFound with empty text.
    GError *error = nullptr;
    auto attrs = attributes(service, account);
    std::unique_ptr<SecretValue, ValueUnref> value(
        api().lookup(connected->service.get(), schema(), attrs.get(), nullptr, &error));
    if (error)
        return failure(Outcome::Status::Failed, error);
    if (!value)
        return Outcome{Outcome::Status::NotFound, {}};
    gsize length = 0;
    const gchar *bytes = api().valueGet(value.get(), &length);
    // Bytes that are not valid UTF-8 are refused as NotText. An empty value skips the check and
    // yields Ok with an empty string, which KeyringStore then treats as absent.
    if (length > 0 && !g_utf8_validate(bytes, static_cast<gssize>(length), nullptr))
        return Outcome{Outcome::Status::NotText, "keyring item is not text"};
    // The length is passed explicitly, so the copy does not rely on a terminating zero.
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
    // Wraps the secret bytes with their explicit length and a plain-text content type. The value's
    // deleter unrefs it after the store call.
    std::unique_ptr<SecretValue, ValueUnref> value(
        api().valueNew(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    const gboolean stored =
        api().store(connected->service.get(), schema(), attrs.get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                    value.get(), nullptr, &error);
    // Either a FALSE return or a set error counts as Failed; a FALSE with no error gets the
    // generic message.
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
    api().clear(connected->service.get(), schema(), attrs.get(), nullptr, &error);
    // So deleting a token that was never stored still succeeds.
    if (error)
        return failure(Outcome::Status::Failed, error);
    return Outcome{};
}

} // namespace quorvel::keyring
