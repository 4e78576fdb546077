/*
 * Builds, in memory, everything the board and card panel need for one gallery picture, and
 * supplies sample changes for the change queue. buildBoardFixture starts from the app fixture,
 * then adds a connectivity monitor whose probes never run, a transport over a backend that only
 * answers the Markdown preview, a change queue without a file, mutations, and the board and card
 * panel view-models. It parents them all to the context's owner and hands them to the app context.
 * Depending on the options, the query cache is either filled ahead with sample columns and cards
 * or left to loaders that answer, fail or never answer. Every age and time is counted from
 * galleryNow, so texts such as "2 days ago" read the same in every run. laneItem and cardItem let
 * a screen's steps find a lane or card delegate in the shown window through its properties.
 */
#include "board_fixture.h"

#include "hostile_data.h"

#include "board/board_queries.h"
#include "board/query_cache.h"
#include "board/query_clock.h"
#include "changes/board_mutations.h"
#include "changes/change_queue.h"
#include "changes/replay.h"
#include "github/connectivity_monitor.h"
#include "github/demo_backend.h"
#include "github/errors.h"
#include "github/transport.h"
#include "state/selection_state.h"
#include "ui/board/board_models.h"
#include "ui/board/board_view_model.h"
#include "ui/board/board_view_setup.h"
#include "ui/card_panel/card_panel_view_model.h"
#include "ui/shell/app_context.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace quorvel::gallery {

namespace {

// Cards whose spec names no other repository belong here, and the card panel and comment changes
// use it as the home repository.
const QString kHomeRepo = QStringLiteral("octo/website");

// Taken from the fixed galleryNow rather than the system clock, so every derived timestamp matches
// from run to run.
qint64 nowMs()
{
    return galleryNow().toMSecsSinceEpoch();
}

QString daysAgo(double days)
{
    return QDateTime::fromMSecsSinceEpoch(nowMs() - qint64(days * 24 * 3600 * 1000), Qt::UTC)
        .toString(Qt::ISODate);
}

// Built once on first use and shared by every label() call for the life of the process.
const QHash<QString, QString> &labelColours()
{
    static const QHash<QString, QString> colours{
        {QStringLiteral("bug"), QStringLiteral("d73a4a")},
        {QStringLiteral("critical"), QStringLiteral("b60205")},
        {QStringLiteral("feature"), QStringLiteral("a2eeef")},
        {QStringLiteral("design"), QStringLiteral("7057ff")},
        {QStringLiteral("docs"), QStringLiteral("0075ca")},
        {QStringLiteral("mobile"), QStringLiteral("1d76db")},
        {QStringLiteral("accessibility"), QStringLiteral("0e8a16")},
        {QStringLiteral("good first issue"), QStringLiteral("7057ff")},
        {QStringLiteral("help wanted"), QStringLiteral("008672")},
        {QStringLiteral("performance"), QStringLiteral("fbca04")},
        {QStringLiteral("p1"), QStringLiteral("e99695")},
        {QStringLiteral("blocked"), QStringLiteral("000000")},
        {QStringLiteral("wontfix"), QStringLiteral("ffffff")},
    };
    return colours;
}

Label label(const QString &name)
{
    // The id replaces spaces with underscores, so "good first issue" becomes
    // "LA_good_first_issue". A name missing from the colour table gets the fallback colour given
    // here.
    return Label{QStringLiteral("LA_") + QString(name).replace(QLatin1Char(' '), QLatin1Char('_')), name,
                 labelColours().value(name, QStringLiteral("ededed"))};
}

// One sample card as plain values. makeCard turns it into a Card, deriving the URL, node id and
// dates.
struct CardSpec {
    CardSpec(QString id, int number, QString type, QString title, QString option, QStringList labels,
             QStringList assignees, int comments, double ageDays, QString repo = kHomeRepo, QString body = {})
        : id(std::move(id)), number(number), type(std::move(type)), title(std::move(title)),
          option(std::move(option)), labels(std::move(labels)), assignees(std::move(assignees)),
          comments(comments), ageDays(ageDays), repo(std::move(repo)), body(std::move(body))
    {}
    QString id;
    int number; // 0: none
    QString type;
    QString title;
    QString option; // empty: No status
    QStringList labels;
    QStringList assignees;
    int comments;
    // updatedAt lies this many days before now, and createdAt lies ten days earlier still.
    double ageDays;
    QString repo;
    QString body;
};

Card makeCard(const CardSpec &s)
{
    Card c;
    c.itemId = s.id;
    c.type = s.type;
    c.title = s.title;
    c.body = s.body;
    // Only numbered cards get an issue number, source repository, URL and the OPEN state. Drafts,
    // with number 0, keep none of these.
    if (s.number > 0) {
        c.issueNumber = s.number;
        c.sourceRepoFullName = s.repo;
        // The path segment is "pull" for pull requests and "issues" for anything else, followed by
        // the number.
        c.url = QStringLiteral("https://github.com/%1/%2/%3")
                    .arg(s.repo, s.type == QLatin1String("PULL_REQUEST") ? QStringLiteral("pull")
                                                                         : QStringLiteral("issues"))
                    .arg(s.number);
        c.state = QStringLiteral("OPEN");
    }
    // The node id drops the first five characters of the item id. So "PVTI_131" gives "I_131", and
    // the draft "PVTI_D2" gives "DI_D2".
    c.issueNodeId =
        (s.type == QLatin1String("DRAFT_ISSUE") ? QStringLiteral("DI_") : QStringLiteral("I_")) + s.id.mid(5);
    // An empty option leaves statusOptionId unset, so the card falls into the No status lane.
    if (!s.option.isEmpty())
        c.statusOptionId = s.option;
    for (const QString &name : s.labels)
        c.labels.append(label(name));
    // No avatar addresses: the gallery loads nothing, and initials show the fallback.
    for (const QString &login : s.assignees)
        c.assignees.append(User{login, QString()});
    c.commentCount = s.comments;
    c.updatedAt = daysAgo(s.ageDays);
    c.createdAt = daysAgo(s.ageDays + 10);
    return c;
}

CardList sampleCards()
{
    const QString pr = QStringLiteral("PULL_REQUEST");
    const QString draft = QStringLiteral("DRAFT_ISSUE");
    const QList<CardSpec> specs{
        {QStringLiteral("PVTI_131"),
         131,
         QStringLiteral("ISSUE"),
         QStringLiteral("Newsletter archive page"),
         QString(),
         {QStringLiteral("feature")},
         {},
         0,
         3},
        {QStringLiteral("PVTI_D2"),
         0,
         draft,
         QStringLiteral("Sketch ideas for the 404 page"),
         QString(),
         {},
         {},
         0,
         2},
        {sample::kCheckout,
         142,
         QStringLiteral("ISSUE"),
         QStringLiteral("Checkout fails when the basket holds a gift card"),
         QStringLiteral("todo"),
         {QStringLiteral("bug"), QStringLiteral("critical")},
         {QStringLiteral("mara"), QStringLiteral("li-wei")},
         3,
         0.2,
         kHomeRepo,
         QStringLiteral("Paying for a basket that holds a gift card ends on a blank page.\n\n"
                        "Steps:\n1. Add any gift card to the basket\n2. Go to checkout and pay by card\n\n"
                        "Seen on Chrome and Firefox since Friday's release.")},
        {sample::kCookie,
         147,
         QStringLiteral("ISSUE"),
         QStringLiteral("Cookie banner covers the menu on phones"),
         QStringLiteral("todo"),
         {QStringLiteral("bug"), QStringLiteral("design"), QStringLiteral("mobile"),
          QStringLiteral("accessibility"), QStringLiteral("good first issue"), QStringLiteral("help wanted")},
         {QStringLiteral("sam.okafor")},
         1,
         1},
        {sample::kDraft,
         0,
         draft,
         QStringLiteral("Collect testimonials from the pilot customers"),
         QStringLiteral("todo"),
         {},
         {},
         0,
         4,
         QString(),
         QStringLiteral("Ask the five pilot shops for two sentences each and a logo.")},
        {QStringLiteral("PVTI_M12"),
         12,
         QStringLiteral("ISSUE"),
         QStringLiteral("Push notifications for order updates"),
         QStringLiteral("todo"),
         {QStringLiteral("feature"), QStringLiteral("mobile")},
         {QStringLiteral("jo")},
         0,
         2,
         QStringLiteral("octo/mobile")},
        {QStringLiteral("PVTI_150"),
         150,
         QStringLiteral("ISSUE"),
         QStringLiteral("Move the blog to the new CMS"),
         QStringLiteral("todo"),
         {QStringLiteral("feature"), QStringLiteral("blocked")},
         {},
         0,
         6},
        {sample::kPricing,
         144,
         QStringLiteral("ISSUE"),
         QStringLiteral("New pricing page"),
         QStringLiteral("doing"),
         {QStringLiteral("feature"), QStringLiteral("design"), QStringLiteral("p1")},
         {QStringLiteral("mara"), QStringLiteral("jo"), QStringLiteral("li-wei"),
          QStringLiteral("sam.okafor")},
         7,
         0.5},
        {QStringLiteral("PVTI_138"),
         138,
         pr,
         QStringLiteral("Lazy-load the testimonials carousel"),
         QStringLiteral("doing"),
         {QStringLiteral("performance")},
         {QStringLiteral("li-wei")},
         2,
         1},
        {QStringLiteral("PVTI_151"),
         151,
         QStringLiteral("ISSUE"),
         QStringLiteral("Order confirmation e-mail renders blank in Outlook when the order holds more than "
                        "twenty items and a voucher code"),
         QStringLiteral("doing"),
         {QStringLiteral("bug")},
         {QStringLiteral("jo")},
         0,
         1},
        {sample::kHero,
         139,
         pr,
         QStringLiteral("Hero image loads twice on Safari"),
         QStringLiteral("review"),
         {QStringLiteral("bug"), QStringLiteral("performance")},
         {QStringLiteral("mara")},
         4,
         0.3,
         kHomeRepo,
         QStringLiteral("Preloads the hero once and reuses it for the responsive sources.")},
        {QStringLiteral("PVTI_T88"),
         88,
         QStringLiteral("ISSUE"),
         QStringLiteral("Rate limit on the stores API"),
         QStringLiteral("review"),
         {QStringLiteral("critical")},
         {QStringLiteral("sam.okafor")},
         0,
         2,
         QStringLiteral("acme-corp/tracker")},
        {QStringLiteral("PVTI_120"),
         120,
         QStringLiteral("ISSUE"),
         QStringLiteral("Footer link contrast"),
         QStringLiteral("done"),
         {QStringLiteral("accessibility")},
         {QStringLiteral("mara")},
         0,
         2},
        {QStringLiteral("PVTI_101"),
         101,
         QStringLiteral("ISSUE"),
         QStringLiteral("Document the release checklist"),
         QStringLiteral("done"),
         {QStringLiteral("docs")},
         {},
         0,
         21},
        {QStringLiteral("PVTI_104"),
         104,
         pr,
         QStringLiteral("Newsletter sign-up double opt-in"),
         QStringLiteral("done"),
         {},
         {QStringLiteral("jo")},
         0,
         24},
        {QStringLiteral("PVTI_109"),
         109,
         QStringLiteral("ISSUE"),
         QStringLiteral("Broken links in the press kit"),
         QStringLiteral("done"),
         {QStringLiteral("docs")},
         {},
         0,
         30},
        {QStringLiteral("PVTI_112"),
         112,
         QStringLiteral("ISSUE"),
         QStringLiteral("Team page photos"),
         QStringLiteral("done"),
         {QStringLiteral("design")},
         {},
         0,
         40},
    };
    CardList cards;
    for (const CardSpec &s : specs) {
        Card c = makeCard(s);
        // Drafts always end with no source repository, whatever their spec says.
        if (c.type == QLatin1String("DRAFT_ISSUE"))
            c.sourceRepoFullName.reset();
        cards.append(c);
    }
    return cards;
}

// With a status field, columns hold one single-select Status field with four options and mark it
// as the status field. Without one, only a Title field exists and statusField stays empty, which
// is the no-status case.
ProjectColumns sampleColumns(bool withStatus)
{
    ProjectField status{QStringLiteral("PVTSSF_status"),
                        QStringLiteral("Status"),
                        QStringLiteral("SINGLE_SELECT"),
                        {{QStringLiteral("todo"), QStringLiteral("Todo"), QStringLiteral("BLUE")},
                         {QStringLiteral("doing"), QStringLiteral("In Progress"), QStringLiteral("YELLOW")},
                         {QStringLiteral("review"), QStringLiteral("In Review"), QStringLiteral("PURPLE")},
                         {QStringLiteral("done"), QStringLiteral("Done"), QStringLiteral("GREEN")}}};
    ProjectColumns columns;
    if (withStatus) {
        // The field is copied twice, once into the list and once into statusField. Any later
        // change must touch both copies, as withMarkupNames does.
        columns.fields << status;
        columns.statusField = status;
    } else {
        columns.fields << ProjectField{
            QStringLiteral("PVTF_title"), QStringLiteral("Title"), QStringLiteral("TITLE"), {}};
    }
    return columns;
}

// Issue 142 gets three comments: two with HTML only and one with a plain body only. Every other
// number gets one comment, including 0, which the panel passes when a card has none.
QJsonArray sampleComments(int number)
{
    const auto comment = [](qint64 id, const QString &login, const QString &when, const QString &html,
                            const QString &body) {
        return QJsonObject{
            {QStringLiteral("id"), id},
            {QStringLiteral("user"),
             QJsonObject{{QStringLiteral("login"), login}, {QStringLiteral("avatar_url"), QString()}}},
            {QStringLiteral("created_at"), when},
            {QStringLiteral("html_url"),
             QStringLiteral("https://github.com/octo/website/issues/142#issuecomment-%1").arg(id)},
            {QStringLiteral("body_html"), html},
            {QStringLiteral("body"), body},
        };
    };
    if (number != 142) {
        return {comment(9101, QStringLiteral("li-wei"), daysAgo(0.4),
                        QStringLiteral("<p>Looks good to me. Checked on Safari 17 and iOS.</p>"), QString())};
    }
    return {
        comment(9001, QStringLiteral("mara"), daysAgo(2.1),
                QStringLiteral("<p>I can reproduce this with any gift card. The payment succeeds, "
                               "then <code>/checkout/confirm</code> answers 500.</p>"),
                QString()),
        comment(9002, QStringLiteral("li-wei"), daysAgo(1.2),
                QStringLiteral("<p>Looks like the voucher total is <strong>negative</strong> after the gift "
                               "card is applied. See <a href=\"https://github.com/octo/website/pull/139\">"
                               "#139</a> for a similar fix.</p><ul><li>rounding</li><li>currency</li></ul>"),
                QString()),
        comment(9003, QStringLiteral("sam.okafor"), daysAgo(0.1), QString(),
                QStringLiteral("Taking this one. Fix should land tomorrow.")),
    };
}

// The full label set of the home repository, in alphabetical order, for the panel's label picker.
QList<Label> sampleRepoLabels()
{
    QList<Label> labels;
    for (const QString &name :
         {QStringLiteral("accessibility"), QStringLiteral("blocked"), QStringLiteral("bug"),
          QStringLiteral("critical"), QStringLiteral("design"), QStringLiteral("docs"),
          QStringLiteral("feature"), QStringLiteral("good first issue"), QStringLiteral("help wanted"),
          QStringLiteral("mobile"), QStringLiteral("p1"), QStringLiteral("performance"),
          QStringLiteral("wontfix")})
        labels.append(label(name));
    return labels;
}

// The sample board with markup for names: a heading and an escaped tag in a title, a heading
// alone (a card that must stay one line high), a picture, a bold label and an italic lane.
CardList withMarkupNames(CardList cards)
{
    namespace hostile = fakegithub::hostile;
    // Replaces the titles of three sample cards and renames the "bug" label on every card that
    // carries it. All other cards stay as sampleCards made them.
    for (Card &c : cards) {
        if (c.itemId == sample::kCheckout) {
            c.title = hostile::kTitle;
            c.body = hostile::kBody;
        } else if (c.itemId == sample::kPricing) {
            c.title = hostile::kShortTitle;
        } else if (c.itemId == sample::kHero) {
            c.title = hostile::pictureTitle(QStringLiteral("https://example.invalid"));
        }
        for (Label &l : c.labels) {
            if (l.name == QLatin1String("bug"))
                l.name = hostile::kLabel;
        }
    }
    return cards;
}

// Renames only the option with id "review". It has to walk both the fields list and the separate
// statusField copy, or the lane header and the status field would disagree.
ProjectColumns withMarkupNames(ProjectColumns columns)
{
    const auto rename = [](ProjectField &field) {
        for (auto &option : field.options) {
            if (option.id == QLatin1String("review"))
                option.name = fakegithub::hostile::kLane;
        }
    };
    for (ProjectField &field : columns.fields)
        rename(field);
    if (columns.statusField)
        rename(*columns.statusField);
    return columns;
}

// Never answers: the query stays loading in the picture.
QCoro::Task<QVariant> neverAnswers()
{
    // One hour, far longer than the gallery waits for any picture, so a query awaiting this shows
    // as loading when the picture is taken.
    QTimer timer;
    timer.start(3600000);
    co_await timer;
    co_return QVariant();
}

// Probes never fire: the gallery says whether GitHub is reachable.
class StillProbeTimer : public ProbeTimer {
public:
    // The callback is dropped, so no probe ever runs and only setSystemOnline decides whether the
    // monitor counts as online.
    void start(std::chrono::milliseconds, std::function<void()>) override {}
    void stop() override {}
    [[nodiscard]] bool isActive() const override { return false; }
};

// The one GitHub call the pictures make, the Markdown preview, answered here.
class PreviewBackend : public DemoBackend {
public:
    // Every GraphQL call fails with 404. The co_return after the throw is never reached; it only
    // makes the function a coroutine.
    QCoro::Task<QJsonValue> graphql(QString, QJsonObject) override
    {
        throw GitHubApiError(404, QStringLiteral("Not Found"));
        co_return QJsonValue();
    }
    // Only the /markdown path is answered. The posted text is HTML-escaped and placed in its own
    // paragraph ahead of a fixed sample, so "a<b" arrives as "<p>a&lt;b</p>" followed by the
    // sample paragraph.
    QCoro::Task<QJsonValue> rest(QString, QString path, QMap<QString, QString>, QJsonValue body) override
    {
        if (path != QLatin1String("/markdown"))
            throw GitHubApiError(404, QStringLiteral("Not Found"));
        const QString text = body.toObject().value(QLatin1String("text")).toString().toHtmlEscaped();
        co_return QJsonValue(
            QStringLiteral("<p>%1</p><p><strong>Markdown</strong> renders "
                           "<code>code</code> and <a href=\"https://github.com\">links</a>.</p>")
                .arg(text));
    }
};

} // namespace

// Matches the clock that main gives Format, so the cache, the view-models and the formatted texts
// all agree on what "now" is.
QDateTime galleryNow()
{
    return QDateTime(QDate(2024, 3, 12), QTime(15, 30));
}

BoardFixture buildBoardFixture(Context &context, const BoardFixtureOptions &options)
{
    QObject *owner = context.owner();
    FixtureOptions appOptions;
    appOptions.selectBoard = true;
    appOptions.online = options.online;
    appOptions.activeLabels = options.activeLabels;
    // The query clock is frozen at the fixed now, so cache entries hydrated below count as exactly
    // four minutes old.
    appOptions.clock = std::make_shared<ManualQueryClock>(nowMs());
    if (options.markupNames)
        appOptions.firstBoardTitle = fakegithub::hostile::kBoard;
    BoardFixture f;
    f.app = buildAppFixture(owner, appOptions);
    QueryCache *cache = f.app.cache;
    SelectionState *selection = f.app.selection;
    selection->setShowAllRepos(options.showAllRepos);
    // The home repository as the board view and the panel read it.
    selection->setDerivedRepo(
        QJsonObject{{"id", 1}, {"full_name", kHomeRepo}, {"name", "website"}, {"node_id", "R_website"}});

    f.monitor = new ConnectivityMonitor(nullptr, QUrl(), true, owner);
    // Installed before setSystemOnline, so no real probe is ever scheduled.
    f.monitor->setProbeTimer(std::make_unique<StillProbeTimer>());
    f.monitor->setSystemOnline(options.online);

    // Both outlive every view-model: the owner is destroyed after its children.
    auto *backend = new PreviewBackend;
    auto *transport = new GitHubTransport(nullptr, QUrl(), f.monitor, backend);
    // The lambda runs when the owner is destroyed, which is after its children. The transport is
    // deleted before the backend it was given.
    QObject::connect(owner, &QObject::destroyed, [backend, transport] {
        delete transport;
        delete backend;
    });

    // A queue held in memory: never loaded from a file, so it writes none.
    f.queue = new ChangeQueue(
        nullptr, [] { return QString(); }, owner);
    // Changes go in the order the options list them, and each keeps the state it was built with
    // (pending, conflict or failed).
    for (const Change &change : options.changes)
        f.queue->enqueue(change);
    f.mutations = new BoardMutations(cache, transport, f.monitor, f.queue, nullptr, owner);
    MutationContext mutationContext;
    mutationContext.token = QString::fromLatin1(kDemoToken);
    mutationContext.projectId = sample::kProject;
    mutationContext.statusFieldId = QStringLiteral("PVTSSF_status");
    f.mutations->setContext(mutationContext);

    const qint64 loadedAt = nowMs() - 4 * 60000; // "Updated 4 min ago"
    const QString fields = options.fields;
    const bool markup = options.markupNames;
    const auto columns = [markup](bool withStatus) {
        return markup ? withMarkupNames(sampleColumns(withStatus)) : sampleColumns(withStatus);
    };
    const auto cards = [markup] { return markup ? withMarkupNames(sampleCards()) : sampleCards(); };
    // Only "ok" and "no-status" fill the cache ahead, with loadedAt as the load time. For any
    // other fields value the cache stays empty, so the board falls back on the loaders below.
    if (fields == QLatin1String("ok") || fields == QLatin1String("no-status")) {
        cache->hydrate(query_keys::projectColumns(sample::kProject),
                       QVariant::fromValue(columns(fields == QLatin1String("ok"))), loadedAt);
        cache->hydrate(query_keys::projectItems(sample::kProject), QVariant::fromValue(cards()), loadedAt);
    }

    BoardViewDeps deps;
    deps.cache = cache;
    deps.selection = selection;
    deps.queue = f.queue;
    deps.monitor = f.monitor;
    deps.mutations = f.mutations;
    deps.token = [] { return QString::fromLatin1(kDemoToken); };
    deps.nowMs = [] { return nowMs(); };
    // The loader captures copies of fields and the columns lambda, so it stays valid after this
    // function returns. "loading" and "never" wait on neverAnswers, "error" throws a 502, and
    // anything else answers, with a Status field only for "ok".
    deps.columnsLoader = [fields, columns](QString) {
        return QueryLoader([fields, columns]() -> QCoro::Task<QVariant> {
            if (fields == QLatin1String("loading") || fields == QLatin1String("never")) {
                QVariant never = co_await neverAnswers();
                co_return never;
            }
            if (fields == QLatin1String("error"))
                throw GitHubApiError(502, QStringLiteral("Bad Gateway"));
            co_return QVariant::fromValue(columns(fields == QLatin1String("ok")));
        });
    };
    // Items always answer with the sample cards, so whether the board shows cards depends on the
    // columns loader alone.
    deps.itemsLoader = [cards](QString) {
        return QueryLoader([cards]() -> QCoro::Task<QVariant> { co_return QVariant::fromValue(cards()); });
    };
    f.board = new BoardViewModel(std::move(deps), owner);

    CardPanelDeps panelDeps;
    panelDeps.cache = cache;
    panelDeps.queue = f.queue;
    panelDeps.monitor = f.monitor;
    panelDeps.mutations = f.mutations;
    const bool commentsFail = options.commentsFail;
    const bool commentsLoading = options.commentsLoading;
    // When a card has no number, n is 0 and the query is built with its last argument false. When
    // both loading and failing are set, loading wins because it is checked first.
    panelDeps.commentsQuery = [commentsFail, commentsLoading](QString fullName, std::optional<int> number) {
        const int n = number.value_or(0);
        QueryLoader loader([commentsFail, commentsLoading, n]() -> QCoro::Task<QVariant> {
            if (commentsLoading) {
                QVariant never = co_await neverAnswers();
                co_return never;
            }
            if (commentsFail)
                throw GitHubApiError(502, QStringLiteral("Bad Gateway"));
            co_return QVariant(sampleComments(n));
        });
        return QuerySpec{query_keys::issueComments(fullName, number), loader, number.has_value()};
    };
    // Labels always answer, whatever the owner and name.
    panelDeps.labelsQuery = [](QString owner, QString name) {
        QueryLoader loader(
            []() -> QCoro::Task<QVariant> { co_return QVariant::fromValue(sampleRepoLabels()); });
        return QuerySpec{query_keys::repoLabels(owner, name), loader, true};
    };
    f.panel = new CardPanelViewModel(std::move(panelDeps), owner);
    f.panel->setHomeRepo(kHomeRepo);
    f.panel->setHomeRepoId(QStringLiteral("R_website"));

    // The board and panel are handed to the app context, and the board view is added to its views,
    // so Main.qml finds them through the "app" property that screens load it with.
    AppContext *app = f.app.app;
    app->setBoard(f.board);
    app->setCardPanel(f.panel);
    app->views()->add(boardViewEntry(app));
    app->setCardPanelUrl(QLatin1String(kCardPanelUrl));
    return f;
}

namespace {
// Every sample change was created 20 minutes before the fixed now, at 1,200,000 ms, and belongs to
// the sample project.
Change baseChange(const QString &id, ChangeKind kind, const QString &itemId, const QString &cardTitle,
                  ChangeState state)
{
    Change c;
    c.id = id;
    c.kind = kind;
    c.itemId = itemId;
    c.projectId = sample::kProject;
    c.cardTitle = cardTitle;
    c.createdAt = nowMs() - 20 * 60000;
    c.state = state;
    return c;
}

// An id outside the four lanes gives an empty name.
QString optionName(const QString &id)
{
    static const QHash<QString, QString> names{{QStringLiteral("todo"), QStringLiteral("Todo")},
                                               {QStringLiteral("doing"), QStringLiteral("In Progress")},
                                               {QStringLiteral("review"), QStringLiteral("In Review")},
                                               {QStringLiteral("done"), QStringLiteral("Done")}};
    return names.value(id);
}
} // namespace

Change sampleMove(const QString &id, const QString &itemId, const QString &cardTitle, const QString &from,
                  const QString &to, ChangeState state)
{
    Change c = baseChange(id, ChangeKind::Move, itemId, cardTitle, state);
    c.fieldId = QStringLiteral("PVTSSF_status");
    c.toOptionId = to;
    c.toOptionName = optionName(to);
    c.baseOptionId = from;
    c.baseOptionName = optionName(from);
    // Only a conflicting move gets a message, with "Done" as the other side. Callers that change
    // toOptionName afterwards must rebuild the message themselves, as board.cpp does.
    if (state == ChangeState::Conflict)
        c.message = moveConflictMessage(QStringLiteral("Done"), c.toOptionName);
    return c;
}

Change sampleTitleEdit(const QString &id, const QString &itemId, const QString &oldTitle,
                       const QString &newTitle, ChangeState state)
{
    Change c = baseChange(id, ChangeKind::Edit, itemId, oldTitle, state);
    c.target = EditTarget::Issue;
    // The node id comes from the item id minus its first five characters, as in makeCard, so
    // "PVTI_131" gives "I_131".
    c.nodeId = QStringLiteral("I_") + itemId.mid(5);
    c.changes.title = newTitle;
    c.base.title = oldTitle;
    if (state == ChangeState::Conflict)
        c.message = editConflictMessage({QStringLiteral("title")}, false);
    return c;
}

Change sampleLabelChange(const QString &id, const QString &itemId, const QString &cardTitle,
                         const QString &labelName, ChangeState state)
{
    Change c = baseChange(id, ChangeKind::Label, itemId, cardTitle, state);
    c.labelableId = QStringLiteral("I_") + itemId.mid(5);
    c.action = LabelAction::Add;
    c.label = label(labelName);
    if (state == ChangeState::Failed)
        c.message = QStringLiteral("You don't have permission to make this change on GitHub.");
    return c;
}

Change sampleComment(const QString &id, const QString &itemId, const QString &cardTitle, const QString &body,
                     ChangeState state)
{
    Change c = baseChange(id, ChangeKind::Comment, itemId, cardTitle, state);
    c.repoFullName = kHomeRepo;
    // The issue number is parsed from the item id after its first five characters, so "PVTI_142"
    // gives 142 and a non-numeric tail such as "D2" gives 0.
    c.issueNumber = itemId.mid(5).toInt();
    c.body = body;
    if (state == ChangeState::Failed)
        c.message = QStringLiteral("GitHub didn't accept this change.");
    return c;
}

Change sampleCreate(const QString &id, const QString &title)
{
    Change c = baseChange(id, ChangeKind::Create, QStringLiteral("local:") + id, title, ChangeState::Pending);
    c.title = title;
    c.statusFieldId = QStringLiteral("PVTSSF_status");
    c.statusOptionId = QStringLiteral("todo");
    c.statusName = QStringLiteral("Todo");
    return c;
}

// Searches depth-first in pre-order and returns the first visible item that matches. It still
// descends into the children of hidden items, so a visible child under a hidden parent can be
// found.
static QQuickItem *findIn(QQuickItem *item, const std::function<bool(QQuickItem *)> &match)
{
    if (!item)
        return nullptr;
    if (item->isVisible() && match(item))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findIn(child, match))
            return found;
    }
    return nullptr;
}

// A lane delegate is recognised by having an addOpen property, and is matched on its lane's
// display name, such as "In Progress", not on the option id.
QQuickItem *laneItem(QQuickWindow *window, const QString &laneName)
{
    return findIn(window->contentItem(), [&](QQuickItem *item) {
        if (!item->property("addOpen").isValid())
            return false;
        return item->property("lane").value<LaneRowData>().name == laneName;
    });
}

// A card delegate is recognised by a true isCard property and is then matched on its itemId.
QQuickItem *cardItem(QQuickWindow *window, const QString &itemId)
{
    return findIn(window->contentItem(), [&](QQuickItem *item) {
        return item->property("isCard").toBool() && item->property("itemId").toString() == itemId;
    });
}

} // namespace quorvel::gallery
