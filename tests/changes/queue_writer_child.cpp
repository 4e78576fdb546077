// Records Changes as fast as it can until it is killed, so that a test can check what a
// process killed in the middle of a write leaves in "offline-queue.json".
#include "changes/change_queue.h"
#include "shell/key_value_store.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

using namespace quorvel;

// The list after `step` steps; the test replays the same rule to know every state there was.
static void advance(ChangeQueue &queue, int step)
{
    Change c;
    c.kind = ChangeKind::Comment;
    c.projectId = QStringLiteral("PVT_1");
    c.itemId = QStringLiteral("c1");
    c.repoFullName = QStringLiteral("octo/repo");
    c.issueNumber = 1;
    c.body = QString::number(step) + QString(200, QLatin1Char('x')); // long enough that writes take a moment
    queue.enqueue(stampChange(c, step));
    if (step % 3 == 0)
        queue.remove(queue.getOps().first().id);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    KeyValueStoreFacility facility(QString::fromLocal8Bit(argv[1]));
    ChangeQueue queue(facility.open(QStringLiteral("offline-queue.json")), [] { return QString(); });
    QCoro::waitFor(queue.load(QStringLiteral("queue:child")));
    int step = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        advance(queue, ++step);
        if (step == 5) {
            std::puts("ready");
            std::fflush(stdout);
        }
    });
    tick.start(0);
    return app.exec();
}
