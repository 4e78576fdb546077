// The demo's REST answers as pure functions over a database.
#include "demo_test_support.h"

#include <QtTest>

using namespace quorvel;
using namespace quorvel::demo_test;

class TestDemoRest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void restAnswers()
    {
        // Each slot builds its own database from `kBuilt`, so writes made in one slot never reach
        // another.
        DemoDatabase db = buildDemoDatabase(kBuilt);
        // The profile answer is compared as a whole object, so an added or missing key fails as
        // surely as a wrong value; `email` must be JSON null, not an empty string.
        QCOMPARE(rest(db, "GET", "/user").toObject(), QJsonObject({{"login", "you"},
                                                                   {"id", 1},
                                                                   {"avatar_url", ""},
                                                                   {"name", "Demo"},
                                                                   {"email", QJsonValue::Null}}));
        // The method is written in lower case here and still answers, so the method name is
        // matched without regard to case.
        const QJsonArray repos = rest(db, "get", "/user/repos").toArray();
        QCOMPARE(repos.size(), 3);
        // The third repository is `ordering-app` with id 9003; its `owner` carries only `login`
        // and `avatar_url`.
        QCOMPARE(repos[2].toObject(),
                 QJsonObject({{"id", 9003},
                              {"node_id", "R_demo_ordering-app"},
                              {"name", "ordering-app"},
                              {"full_name", "northbank/ordering-app"},
                              {"private", false},
                              {"fork", false},
                              {"description", "Order-ahead app"},
                              {"owner", QJsonObject{{"login", "northbank"}, {"avatar_url", ""}}}}));
        // With no organisations the answer is an empty array, not null or undefined.
        QCOMPARE(rest(db, "GET", "/user/orgs").toArray(), QJsonArray());
        // Names without regard to case; the query part and trailing slashes do not count.
        QCOMPARE(rest(db, "GET", "/repos/NorthBank/Website/?x=1")["id"].toInt(), 9001);

        // The brand repository has exactly two labels, in this order, each with a null
        // `description`.
        const QJsonArray labels = rest(db, "GET", "/repos/northbank/brand/labels").toArray();
        QCOMPARE(labels, QJsonArray({QJsonObject{{"id", 900200},
                                                 {"name", "design"},
                                                 {"color", "f9d0c4"},
                                                 {"description", QJsonValue::Null}},
                                     QJsonObject{{"id", 900201},
                                                 {"name", "print"},
                                                 {"color", "d4c5f9"},
                                                 {"description", QJsonValue::Null}}}));
        // Index 9 needs at least ten labels on the website repository; the tenth has id 900109.
        QCOMPARE(rest(db, "GET", "/repos/northbank/website/labels")[9]["id"].toInt(), 900109);

        const QJsonArray comments = rest(db, "GET", "/repos/northbank/website/issues/34/comments").toArray();
        // Issue 34 has three comments, 1001 first and 1003 last, so comments come in id order.
        QCOMPARE(comments.size(), 3);
        QCOMPARE(comments[0]["id"].toInt(), 1001);
        QCOMPARE(comments[2]["id"].toInt(), 1003);
        // A comment's `user` is cut down to `login` and `avatar_url`, and `html_url` reads as an
        // empty string.
        QCOMPARE(comments[0]["user"].toObject(), QJsonObject({{"login", "jonas-k"}, {"avatar_url", ""}}));
        QCOMPARE(comments[0]["html_url"].toString(), QString());
        // `body_html` is the comment's text rendered to HTML.
        QCOMPARE(
            rest(db, "GET", "/repos/northbank/website/issues/33/comments")[0]["body_html"].toString(),
            QStringLiteral("<p>Found it: the address is hard-coded in the footer <strong>and</strong> on the "
                           "Contact page.</p>"));
        // An issue that exists but has no comments answers with an empty array; an unknown issue
        // is refused instead (see the rows for issue 999).
        QCOMPARE(rest(db, "GET", "/repos/northbank/website/issues/39/comments").toArray(), QJsonArray());

        // POST `/markdown` answers with a bare string of HTML, not an object.
        QCOMPARE(rest(db, "POST", "/markdown", QJsonObject{{"text", "# Hi"}, {"mode", "gfm"}}).toString(),
                 QStringLiteral("<h1>Hi</h1>"));
    }

    // One row for each list answer that is checked for paging.
    void restListsComeWholeOnPageOne_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("repositories") << "/user/repos";
        QTest::newRow("organisations") << "/user/orgs";
        QTest::newRow("labels") << "/repos/northbank/website/labels";
        QTest::newRow("comments") << "/repos/northbank/website/issues/34/comments";
    }

    void restListsComeWholeOnPageOne()
    {
        QFETCH(QString, path);
        DemoDatabase db = buildDemoDatabase(kBuilt);
        // Page 2 at 100 per page: each list fits on page one, so page two must be empty.
        const QJsonValue second = rest(db, "GET", path, {}, {{"per_page", "100"}, {"page", "2"}});
        QCOMPARE(second.toArray(), QJsonArray());
        // Also checked because `toArray()` turns a non-array into an empty array, so the
        // comparison above alone would let null or undefined pass.
        QVERIFY(second.isArray());
    }

    void restCommentChanges()
    {
        DemoDatabase db = buildDemoDatabase(kBuilt);
        const QString path = QStringLiteral("/repos/northbank/website/issues/comments/1006");
        const DemoOutcome edited =
            answerDemoRest(db, "PATCH", path, {}, QJsonObject{{"body", "Optional, yes"}}, kNow);
        QVERIFY(edited.changed);
        QCOMPARE(edited.answer["body"].toString(), QStringLiteral("Optional, yes"));
        QCOMPARE(edited.answer["updated_at"].toString(), kNowText);
        QCOMPARE(edited.answer["created_at"].toString(), QStringLiteral("2024-05-01T02:00:00.000Z"));

        // A delete answers with no body (undefined) and takes the comment out of the database.
        const DemoOutcome deleted = answerDemoRest(db, "DELETE", path, {}, {}, kNow);
        QVERIFY(deleted.changed);
        QVERIFY(deleted.answer.isUndefined());
        QVERIFY(!db.comment(1006));

        // Reads report no change, and so does rendering markdown even though it is a POST.
        const DemoOutcome read = answerDemoRest(db, "GET", "/user/repos", {}, {}, kNow);
        QVERIFY(!read.changed);
        QVERIFY(!answerDemoRest(db, "POST", "/markdown", {}, QJsonObject{{"text", "x"}}, kNow).changed);
    }

    void restRefusals_data()
    {
        // Each row gives the call to make and the status and message it must be refused with.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown repository") << "GET"
                                            << "/repos/northbank/nope" << QJsonValue() << 404 << "Not Found";
        QTest::newRow("labels of an unknown repository")
            << "GET"
            << "/repos/x/y/labels" << QJsonValue() << 404 << "Not Found";
        QTest::newRow("comments of an unknown issue")
            << "GET"
            << "/repos/northbank/website/issues/999/comments" << QJsonValue() << 404 << "Not Found";
        // Issue 41 is on the website repository, not on brand, so posting a comment there is 404
        // even though the body is fine.
        QTest::newRow("comment on an unknown issue")
            << "POST"
            << "/repos/northbank/brand/issues/41/comments" << QJsonValue(QJsonObject{{"body", "x"}}) << 404
            << "Not Found";
        // A body of only spaces counts as blank and gets 422, as does a missing body in the next
        // row.
        QTest::newRow("blank comment")
            << "POST"
            << "/repos/northbank/website/issues/41/comments" << QJsonValue(QJsonObject{{"body", "  "}}) << 422
            << "Body cannot be blank.";
        QTest::newRow("comment without body") << "POST"
                                              << "/repos/northbank/website/issues/41/comments" << QJsonValue()
                                              << 422 << "Body cannot be blank.";
        QTest::newRow("blank edit") << "PATCH"
                                    << "/repos/northbank/website/issues/comments/1001"
                                    << QJsonValue(QJsonObject{{"body", ""}}) << 422
                                    << "Body cannot be blank.";
        QTest::newRow("edit of an unknown comment")
            << "PATCH"
            << "/repos/northbank/website/issues/comments/77" << QJsonValue(QJsonObject{{"body", "x"}}) << 404
            << "Not Found";
        QTest::newRow("delete of an unknown comment")
            << "DELETE"
            << "/repos/northbank/website/issues/comments/77" << QJsonValue() << 404 << "Not Found";
        QTest::newRow("unknown path") << "GET"
                                      << "/rate_limit" << QJsonValue() << 404 << "Not Found";
        // A known path with a method it does not serve is 404, the same as an unknown path.
        QTest::newRow("unknown method") << "PUT"
                                        << "/user" << QJsonValue() << 404 << "Not Found";
    }

    void restRefusals()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        QFETCH(int, status);
        QFETCH(QString, text);
        DemoDatabase db = buildDemoDatabase(kBuilt);
        const DemoDatabase before = db;
        // The answer is thrown away; only the refusal that `refusalOf` reports for the call is
        // checked.
        const std::optional<Refusal> refusal = refusalOf([&] { (void)rest(db, method, path, body); });
        QVERIFY(refusal);
        QCOMPARE(refusal->status, status);
        QCOMPARE(refusal->text, text);
        QVERIFY(db == before);
    }
};

// Runs without a GUI application, since only functions over a database are tested.
QTEST_GUILESS_MAIN(TestDemoRest)
#include "test_demo_rest.moc"
