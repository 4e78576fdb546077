/*
 * Builds the demo board's starting database from fixed seed tables: three repositories with their
 * labels, two boards of cards, some issue bodies, comments and one draft. Repositories are built
 * first, because each card's label names are turned into ids by looking them up in its built
 * repository. Each board then becomes a project with its own Status options, and each card becomes
 * a content record plus an item that links it to the board and its lane. Every time is counted
 * back from `now`, so a new demo always looks recently active.
 */
#include "demo/demo_data.h"

#include <QDateTime>
#include <vector>

namespace quorvel {

namespace {

// Owner of every seeded repository, so full names read "northbank/website"; kViewer is the
// viewer's login and the draft's author.
const auto kOwner = QStringLiteral("northbank");
const auto kViewer = QStringLiteral("you");

// One issue or pull request on a board; `lane` must be one of the ids from statusOptions, and
// `labels` are names found in the card's own repository.
struct CardSeed {
    const char *repo;
    int number;
    bool pullRequest;
    const char *title;
    const char *lane; // option id
    std::vector<const char *> labels;
    std::vector<const char *> assignees;
    const char *author;
    int ageDays;
    int touchedDays;
};

// `repo` is the single repository linked to the project, but cards may come from others, as the
// brand cards on the website board do.
struct BoardSeed {
    const char *id;
    const char *title;
    int number;
    const char *repo;
    const char *statusFieldId;
    std::vector<CardSeed> cards;
};

// Turned into a DemoLabel whose description is empty optional when `description` is null.
struct LabelSeed {
    const char *id;
    const char *name;
    const char *color;
    const char *description; // null: none
};

// `nextNumber` is one above the highest number seeded for that repository (42 after 41, 9 after 8,
// 13 after 12).
struct RepoSeed {
    qint64 id;
    const char *name;
    const char *description;
    int nextNumber;
    std::vector<LabelSeed> labels;
};

// Matched to a card by repository short name and number; cards without a seed get an empty body.
struct BodySeed {
    const char *repo;
    int number;
    const char *body;
};

// Attached to the card's content through issueContentId, so repo and number must name a seeded
// card; `id` stays below the database's nextId.
struct CommentSeed {
    qint64 id;
    const char *repo;
    int number;
    const char *author;
    int hoursAgo;
    const char *body;
};

// Short names only; the owner is added by repoFullName. Every card's repo must appear here, since
// the lookup's result is used without a check.
const std::vector<RepoSeed> kRepos = {
    {9001,
     "website",
     "The café's new website",
     42,
     {{"LA_web_feature", "feature", "a2eeef", "Something new"},
      {"LA_web_bug", "bug", "d73a4a", "Something isn't working"},
      {"LA_web_content", "content", "c5def5", "Words and photos"},
      {"LA_web_design", "design", "f9d0c4", nullptr},
      {"LA_web_a11y", "accessibility", "bfdadc", nullptr},
      {"LA_web_speed", "speed", "fef2c0", nullptr},
      {"LA_web_blocked", "blocked", "b60205", "Waiting on someone else"},
      {"LA_web_high", "high", "e99695", "Priority"},
      {"LA_web_medium", "medium", "f9e2ae", "Priority"},
      {"LA_web_low", "low", "d4e5f7", "Priority"}}},
    {9002,
     "brand",
     "Logos, colours and print",
     9,
     {{"LA_brand_design", "design", "f9d0c4", nullptr}, {"LA_brand_print", "print", "d4c5f9", nullptr}}},
    {9003,
     "ordering-app",
     "Order-ahead app",
     13,
     {{"LA_app_feature", "feature", "a2eeef", nullptr},
      {"LA_app_bug", "bug", "d73a4a", nullptr},
      {"LA_app_high", "high", "e99695", nullptr}}},
};

// Each card's label names must exist in its repository: labelId gives an empty text for an unknown
// name, and that empty id is still added to the card.
const std::vector<BoardSeed> kBoards = {
    {"PVT_demo_web",
     "Website relaunch",
     4,
     "website",
     "PVTSSF_demo_web",
     {
         {"website",
          41,
          false,
          "Booking form: add a dietary notes field",
          "opt_todo",
          {"feature", "medium"},
          {"priya-s"},
          "jonas-k",
          4,
          1},
         {"website",
          39,
          false,
          "Opening hours in the footer",
          "opt_todo",
          {"content", "low"},
          {},
          "sam-o",
          9,
          3},
         {"website",
          38,
          false,
          "Compress the homepage photos",
          "opt_todo",
          {"speed", "medium"},
          {"sam-o"},
          "priya-s",
          14,
          2},
         {"website",
          36,
          false,
          "Write the About us page",
          "opt_todo",
          {"content", "blocked"},
          {"jonas-k"},
          "maya-r",
          19,
          5},
         {"website",
          34,
          false,
          "New menu page with prices",
          "opt_doing",
          {"feature", "content", "high"},
          {"maya-r", "jonas-k"},
          "priya-s",
          8,
          1},
         {"website",
          33,
          false,
          "Map link opens the wrong address",
          "opt_doing",
          {"bug", "high"},
          {"sam-o"},
          "jonas-k",
          6,
          1},
         {"website",
          31,
          false,
          "Newsletter sign-up in the footer",
          "opt_doing",
          {"feature", "medium"},
          {"priya-s"},
          "sam-o",
          12,
          2},
         {"website",
          30,
          false,
          "Gift cards you can buy online",
          "opt_doing",
          {"feature", "low"},
          {"maya-r", "sam-o"},
          "priya-s",
          21,
          3},
         {"website",
          29,
          true,
          "Gallery: swipe between photos",
          "opt_review",
          {"feature", "design", "medium"},
          {"jonas-k"},
          "jonas-k",
          5,
          1},
         {"website",
          27,
          false,
          "Larger tap targets on forms",
          "opt_review",
          {"accessibility", "high"},
          {"priya-s"},
          "sam-o",
          10,
          2},
         {"website",
          24,
          false,
          "Brand colours and fonts",
          "opt_done",
          {"design", "medium"},
          {"maya-r"},
          "maya-r",
          25,
          11},
         {"website",
          21,
          false,
          "Table booking confirmation email",
          "opt_done",
          {"feature", "high"},
          {"priya-s"},
          "jonas-k",
          22,
          7},
         {"website",
          19,
          false,
          "Move the domain to the new host",
          "opt_done",
          {"high"},
          {"sam-o"},
          "sam-o",
          20,
          9},
         {"website",
          17,
          false,
          "Cookie notice in plain English",
          "opt_done",
          {"content", "low"},
          {},
          "jonas-k",
          17,
          4},
         {"website",
          15,
          false,
          "Contact form sends to the shared inbox",
          "opt_done",
          {"bug"},
          {"sam-o"},
          "sam-o",
          15,
          2},
         {"brand",
          8,
          false,
          "Logo files for the web team",
          "opt_review",
          {"design"},
          {"maya-r"},
          "maya-r",
          7,
          1},
         {"brand",
          6,
          false,
          "Menu boards for the counter",
          "opt_todo",
          {"print"},
          {"jonas-k"},
          "priya-s",
          11,
          4},
     }},
    {"PVT_demo_app",
     "Ordering app",
     7,
     "ordering-app",
     "PVTSSF_demo_app",
     {
         {"ordering-app",
          12,
          false,
          "Order ahead for collection",
          "opt_doing",
          {"feature", "high"},
          {"sam-o"},
          "maya-r",
          6,
          1},
         {"ordering-app",
          11,
          false,
          "Show when the coffee is ready",
          "opt_todo",
          {"feature"},
          {"priya-s"},
          "sam-o",
          5,
          2},
         {"ordering-app",
          9,
          false,
          "Basket total ignores the loyalty discount",
          "opt_review",
          {"bug"},
          {"jonas-k"},
          "jonas-k",
          4,
          1},
         {"ordering-app",
          7,
          false,
          "Sign in with email link",
          "opt_done",
          {"feature"},
          {"maya-r"},
          "sam-o",
          16,
          6},
     }},
};

// Seven of the cards have a body; bodyOf scans this list linearly for each card.
const std::vector<BodySeed> kBodies = {
    {"website", 41,
     "Guests keep phoning to tell us about allergies. A short free-text field on the booking form, sent with "
     "the booking email."},
    {"website", 38,
     "The hero photo alone is 4 MB. Aim for under 300 KB each, and serve smaller ones to phones."},
    {"website", 36, "Waiting for the owners to send the story of how the café started."},
    {"website", 34,
     "One page for the full menu, grouped by breakfast, lunch and cakes.\n"
     "\n"
     "- Prices from the till export\n"
     "- Allergens shown as small tags\n"
     "- Print-friendly version for the counter"},
    {"website", 33, "The map on the Contact page points to the old shop on Mill Lane."},
    {"website", 30, "Sold through the card payment provider we already use in the shop. £10, £25 and £50."},
    {"website", 29, "Swipe on phones, arrow keys on computers. Respects Reduce Motion."},
};

// hoursAgo sets both the created and updated time of each comment.
const std::vector<CommentSeed> kComments = {
    {1001, "website", 34, "jonas-k", 30,
     "Prices are in. Cakes change weekly, so they come from the specials list."},
    {1002, "website", 34, "maya-r", 26,
     "Looks good. Can we put the allergen tags under each dish, not at the end?"},
    {1003, "website", 34, "jonas-k", 5, "Done, and the print version fits on one page."},
    {1004, "website", 33, "sam-o", 20,
     "Found it: the address is hard-coded in the footer **and** on the Contact page."},
    {1005, "website", 33, "maya-r", 18, "Thanks. Can it come from one place, so it can't drift again?"},
    {1006, "website", 41, "priya-s", 10, "Should this be required? I'd keep it optional."},
    {1007, "website", 29, "maya-r", 28, "Lovely. On my phone the last photo bounces back a little too far."},
    {1008, "website", 29, "jonas-k", 22, "Fixed in the latest commit."},
    {1009, "website", 30, "sam-o", 50, "The payment provider can email the card as a PDF."},
    {1010, "ordering-app", 9, "priya-s", 8, "Reproduced with a 10% loyalty voucher."},
};

// The seed texts are UTF-8 ("café", "£10"), so they go through fromUtf8 rather than Latin-1.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QString repoFullName(const char *name)
{
    return kOwner + QLatin1Char('/') + text(name);
}

// The four Status options; every board gets its own copy.
std::vector<DemoOption> statusOptions()
{
    return {{QStringLiteral("opt_todo"), QStringLiteral("Todo"), QStringLiteral("GRAY")},
            {QStringLiteral("opt_doing"), QStringLiteral("In progress"), QStringLiteral("YELLOW")},
            {QStringLiteral("opt_review"), QStringLiteral("Review"), QStringLiteral("BLUE")},
            {QStringLiteral("opt_done"), QStringLiteral("Done"), QStringLiteral("GREEN")}};
}

// Returns an empty text when no seed matches, which is the body of most cards.
QString bodyOf(const char *repo, int number)
{
    for (const BodySeed &b : kBodies) {
        if (qstrcmp(b.repo, repo) == 0 && b.number == number)
            return text(b.body);
    }
    return {};
}

// Searches one repository only, so "design" gives LA_web_design for a website card and
// LA_brand_design for a brand card; empty when the name is absent.
QString labelId(const DemoRepo &repo, const char *name)
{
    for (const DemoLabel &l : repo.labels) {
        if (l.name == QLatin1String(name))
            return l.id;
    }
    return {};
}

// ("website", 34) gives "I_demo_website_34". Pull requests get the same prefix, and comments use
// this id too, which is how they reach their card.
QString issueContentId(const char *repo, int number)
{
    return QStringLiteral("I_demo_%1_%2").arg(text(repo)).arg(number);
}

} // namespace

DemoDatabase buildDemoDatabase(qint64 now)
{
    // The login the demo answers as the signed-in user.
    DemoDatabase db;
    db.viewer = kViewer;

    for (const RepoSeed &seed : kRepos) {
        DemoRepo repo;
        repo.id = seed.id;
        // Global id "R_demo_website" next to the numeric id from the seed.
        repo.nodeId = QStringLiteral("R_demo_") + text(seed.name);
        repo.owner = kOwner;
        repo.name = text(seed.name);
        repo.description = text(seed.description);
        repo.nextNumber = seed.nextNumber;
        for (const LabelSeed &l : seed.labels) {
            repo.labels.push_back(
                {text(l.id), text(l.name), text(l.color),
                 l.description ? std::optional<QString>(text(l.description)) : std::nullopt});
        }
        db.repos.push_back(std::move(repo));
    }

    for (const BoardSeed &board : kBoards) {
        // One project per board, linked to one repository, with a fresh copy of the four Status
        // options.
        db.projects.push_back({text(board.id),
                               text(board.title),
                               board.number,
                               {repoFullName(board.repo)},
                               text(board.statusFieldId),
                               statusOptions()});
        // Counts cards within one board and starts again at zero for the next.
        int position = 0;
        for (const CardSeed &card : board.cards) {
            // Found in db.repos, which already holds every seeded repository, so labelId below can
            // resolve names.
            const DemoRepo *repo = db.repoByFullName(repoFullName(card.repo));
            DemoContent content;
            content.id = issueContentId(card.repo, card.number);
            content.kind = card.pullRequest ? QStringLiteral("PullRequest") : QStringLiteral("Issue");
            content.repo = repoFullName(card.repo);
            content.number = card.number;
            content.title = text(card.title);
            content.body = bodyOf(card.repo, card.number);
            // Cards in the Done lane are closed; every other lane is open.
            content.state =
                qstrcmp(card.lane, "opt_done") == 0 ? QStringLiteral("CLOSED") : QStringLiteral("OPEN");
            content.author = text(card.author);
            for (const char *name : card.labels)
                content.labelIds.append(labelId(*repo, name));
            for (const char *login : card.assignees)
                content.assignees.append(text(login));
            // Card 41, 4 days old: 41 % 7 = 6, so created at now minus 4 days minus 6 hours; the
            // hour offset keeps cards of the same age apart.
            content.createdAt = demoTimeText(now - card.ageDays * kDayMs - (card.number % 7) * kHourMs);
            // The first card of a board touched 1 day ago is updated exactly one day before now;
            // the next ones step back 1 to 4 extra hours by position.
            content.updatedAt = demoTimeText(now - card.touchedDays * kDayMs - (position % 5) * kHourMs);

            // Item id "PVTI_demo_website_41" on this board in the card's lane; its updatedAt
            // copies the content's.
            db.items.push_back({QStringLiteral("PVTI_demo_%1_%2").arg(text(card.repo)).arg(card.number),
                                text(board.id), content.id, text(card.lane), content.updatedAt});
            db.contents.push_back(std::move(content));
            ++position;
        }
    }

    const QString draftTime = demoTimeText(now - 2 * kDayMs);
    DemoContent draft;
    draft.id = QStringLiteral("DI_demo_draft1");
    draft.kind = QStringLiteral("DraftIssue");
    draft.title = QStringLiteral("Ask the bakery for photos of the cakes");
    draft.author = kViewer;
    draft.createdAt = draftTime;
    draft.updatedAt = draftTime;
    db.contents.push_back(draft);
    db.items.push_back({QStringLiteral("PVTI_demo_draft1"), QStringLiteral("PVT_demo_web"), draft.id,
                        QStringLiteral("opt_todo"), draftTime});

    // Created and updated at the same moment, hoursAgo before now.
    for (const CommentSeed &c : kComments) {
        const QString time = demoTimeText(now - c.hoursAgo * kHourMs);
        db.comments.push_back(
            {c.id, issueContentId(c.repo, c.number), text(c.body), text(c.author), time, time});
    }

    // Starts above every seeded comment id (the highest is 1010).
    db.nextId = 5000;
    return db;
}

// Reads the system clock; DemoBoardBackend calls the other overload with its own settable clock
// instead.
DemoDatabase buildDemoDatabase()
{
    return buildDemoDatabase(QDateTime::currentMSecsSinceEpoch());
}

} // namespace quorvel
