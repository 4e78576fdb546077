// The stats view of a made-up board: every panel filled, scoped to a repository with cards of
// others hidden, showing all repositories, a board without labels or highlights, loading, no data.
#include "../gallery.h"

#include "ui/stats/stats_view_model.h"

namespace {

using namespace quorvel;

Card makeCard(int number, const QString &title, const QString &option, const QStringList &labels,
              const QString &type = QStringLiteral("ISSUE"),
              const QString &repo = QStringLiteral("northbank/website"))
{
    static const QHash<QString, QString> colours{
        {QStringLiteral("bug"), QStringLiteral("d73a4a")},
        {QStringLiteral("feature"), QStringLiteral("a2eeef")},
        {QStringLiteral("design"), QStringLiteral("7057ff")},
        {QStringLiteral("docs"), QStringLiteral("0075ca")},
        {QStringLiteral("critical"), QStringLiteral("b60205")},
        {QStringLiteral("blocked"), QStringLiteral("e99695")},
        {QStringLiteral("p1"), QStringLiteral("fbca04")},
        {QStringLiteral("low"), QStringLiteral("c2e0c6")},
        {QStringLiteral("a11y"), QStringLiteral("0e8a16")},
        {QStringLiteral("performance"), QStringLiteral("5319e7")},
        {QStringLiteral("urgent"), QStringLiteral("d93f0b")},
        {QStringLiteral("medium"), QStringLiteral("fef2c0")},
    };
    Card card;
    card.itemId = QStringLiteral("PVTI_%1").arg(number);
    card.title = title;
    card.type = type;
    if (type != QLatin1String("DRAFT_ISSUE")) {
        card.issueNumber = number;
        card.sourceRepoFullName = repo;
        card.state = option == QLatin1String("done") ? QStringLiteral("CLOSED") : QStringLiteral("OPEN");
    }
    if (!option.isEmpty()) {
        card.statusOptionId = option;
    }
    for (const QString &name : labels) {
        card.labels.append(
            {QStringLiteral("LA_") + name, name, colours.value(name, QStringLiteral("ededed"))});
    }
    return card;
}

CardList boardCards()
{
    const QString issue = QStringLiteral("ISSUE");
    const QString pr = QStringLiteral("PULL_REQUEST");
    const QString draft = QStringLiteral("DRAFT_ISSUE");
    return {
        makeCard(41, QStringLiteral("Checkout fails when the basket holds a gift card"),
                 QStringLiteral("todo"), {QStringLiteral("bug"), QStringLiteral("critical")}),
        makeCard(42, QStringLiteral("New pricing page"), QStringLiteral("doing"),
                 {QStringLiteral("feature"), QStringLiteral("design"), QStringLiteral("p1")}),
        makeCard(43, QStringLiteral("Hero image loads twice on Safari"), QStringLiteral("review"),
                 {QStringLiteral("bug"), QStringLiteral("performance")}, pr),
        makeCard(44, QStringLiteral("Document the release checklist"), QStringLiteral("done"),
                 {QStringLiteral("docs"), QStringLiteral("low")}),
        makeCard(45, QStringLiteral("Contrast of the footer links"), QStringLiteral("done"),
                 {QStringLiteral("a11y"), QStringLiteral("medium")}),
        makeCard(46, QStringLiteral("Payment provider sandbox keys expired"), QStringLiteral("todo"),
                 {QStringLiteral("blocked"), QStringLiteral("urgent")}),
        makeCard(47, QStringLiteral("Cookie banner covers the menu on phones"), QStringLiteral("doing"),
                 {QStringLiteral("bug"), QStringLiteral("design")}),
        makeCard(48, QStringLiteral("Move the blog to the new CMS"), QStringLiteral("todo"),
                 {QStringLiteral("feature"), QStringLiteral("blocked")}),
        makeCard(49, QStringLiteral("Lazy-load the testimonials carousel"), QStringLiteral("done"),
                 {QStringLiteral("performance")}, pr),
        makeCard(50, QStringLiteral("Ideas for the autumn campaign"), QString(), {}, draft),
        makeCard(51, QStringLiteral("Search results ignore accents"), QStringLiteral("review"),
                 {QStringLiteral("bug"), QStringLiteral("p1")}),
        makeCard(52, QStringLiteral("Newsletter sign-up double opt-in"), QStringLiteral("done"),
                 {QStringLiteral("feature")}),
        makeCard(53, QStringLiteral("Broken links in the press kit"), QStringLiteral("done"),
                 {QStringLiteral("docs")}),
        makeCard(54, QStringLiteral("Order confirmation e-mail is blank in Outlook"), QStringLiteral("doing"),
                 {QStringLiteral("bug"), QStringLiteral("critical")}),
        makeCard(55, QStringLiteral("Team page photos"), QString(), {QStringLiteral("design")}, draft),
        makeCard(56, QStringLiteral("Stock counts lag behind the warehouse"), QStringLiteral("todo"),
                 {QStringLiteral("critical"), QStringLiteral("blocked")}),
        makeCard(57, QStringLiteral("Brand colours for the app store listing"), QStringLiteral("todo"),
                 {QStringLiteral("design")}, issue, QStringLiteral("northbank/brand")),
        makeCard(58, QStringLiteral("Logo lock-ups for partners"), QStringLiteral("done"),
                 {QStringLiteral("design")}, issue, QStringLiteral("northbank/brand")),
        makeCard(59, QStringLiteral("Rate limit on the stores API"), QStringLiteral("doing"),
                 {QStringLiteral("critical")}, issue, QStringLiteral("northbank/api")),
    };
}

ProjectField boardStatusField()
{
    return ProjectField{QStringLiteral("PVTSSF_status"),
                        QStringLiteral("Status"),
                        QStringLiteral("SINGLE_SELECT"),
                        {{QStringLiteral("todo"), QStringLiteral("Todo"), QStringLiteral("GRAY")},
                         {QStringLiteral("doing"), QStringLiteral("In Progress"), QStringLiteral("YELLOW")},
                         {QStringLiteral("review"), QStringLiteral("In Review"), QStringLiteral("PURPLE")},
                         {QStringLiteral("done"), QStringLiteral("Done"), QStringLiteral("GREEN")}}};
}

QObject *buildStats(gallery::Context &context, const QString &state)
{
    auto *model = new StatsViewModel(context.owner());
    model->setBoardTitle(QStringLiteral("Website relaunch"));
    if (state == QLatin1String("loading")) {
        model->setLoading(true);
    } else if (state == QLatin1String("no-data")) {
        model->setCards(boardCards()); // a board without a Status field
    } else if (state == QLatin1String("plain")) {
        CardList cards;
        for (int i = 0; i < 6; ++i) {
            cards.append(makeCard(60 + i, QStringLiteral("Task %1").arg(i + 1),
                                  i < 5 ? QStringLiteral("done") : QString(), {},
                                  QStringLiteral("DRAFT_ISSUE")));
        }
        model->setStatusField(boardStatusField());
        model->setCards(cards);
    } else {
        model->setStatusField(boardStatusField());
        model->setCards(boardCards());
        if (state != QLatin1String("board")) {
            model->setHomeRepo(QStringLiteral("northbank/website"));
            model->setShowAllRepos(state == QLatin1String("all-repos"));
        }
    }
    return context.load(QStringLiteral("qrc:/Quorvel/Stats/StatsView.qml"),
                        {{QStringLiteral("viewModel"), QVariant::fromValue(static_cast<QObject *>(model))}});
}

} // namespace

QUORVEL_GALLERY_SCREEN(stats, buildStats, QStringLiteral("board"), QStringLiteral("scoped"),
                       QStringLiteral("all-repos"), QStringLiteral("plain"), QStringLiteral("loading"),
                       QStringLiteral("no-data"))
