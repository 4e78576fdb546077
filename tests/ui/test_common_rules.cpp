// The pure rules the shared interface pieces are drawn by: layout modes, label colours,
// avatars, option colours, clock and age texts.
#include "ui/common/layout_modes.h"
#include "ui/common/time_text.h"
#include "ui/common/visual_rules.h"

#include <QtTest>

using namespace quorvel;

// Registering these two types lets them serve as QTest data columns and be read back with QFETCH
// in layoutModes.
Q_DECLARE_METATYPE(quorvel::PlatformInfo)
Q_DECLARE_METATYPE(quorvel::LayoutModes)

namespace {
// Builds the expected flags for a data row from the names listed. Only the listed flags are
// switched on, so modes({}) means a row that expects none of them. A misspelt name matches no
// branch and is silently ignored, which leaves that flag at its default.
LayoutModes modes(std::initializer_list<const char *> on)
{
    LayoutModes m;
    for (const char *name : on) {
        // Wrapping the name in a QByteArray makes == compare contents; comparing two raw const
        // char pointers would compare addresses.
        const QByteArray n(name);
        if (n == "mobile")
            m.mobile = true;
        else if (n == "phone")
            m.phone = true;
        else if (n == "narrow")
            m.narrow = true;
        else if (n == "fold")
            m.fold = true;
        else if (n == "foldWide")
            m.foldWide = true;
        else if (n == "wide")
            m.wide = true;
        else if (n == "compactShell")
            m.compactShell = true;
        else if (n == "singleLane")
            m.singleLane = true;
    }
    return m;
}

// Hue, saturation and lightness of a colour as the web rounds them, plus its alpha.
QString hsla(const QColor &c)
{
    // Qt reports the hue of an achromatic colour as -1, so it is clamped to 0 before scaling; the
    // "black has no hue" row depends on this. Hue is scaled to degrees, and saturation and
    // lightness to percent, each rounded to the nearest whole number, while alpha keeps two
    // decimals. For example, pure blue gives a hue of 2/3, which becomes 240, and a background
    // alpha of 0.1 prints as 0.10.
    return QStringLiteral("%1,%2,%3,%4")
        .arg(std::lround(std::max(0.0f, c.hslHueF()) * 360))
        .arg(std::lround(c.hslSaturationF() * 100))
        .arg(std::lround(c.lightnessF() * 100))
        .arg(c.alphaF(), 0, 'f', 2);
}
} // namespace

// Each private slot runs as one test. A slot named X_data supplies the rows that slot X reads with
// QFETCH, and QTest runs X once per row.
class TestCommonRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows pin the cut-offs. Non-mobile platforms are "wide" from 900 wide and get no flags
    // below that. Phone-class iOS between 700 and 767 wide is a fold, and at 768 it loses narrow
    // and compactShell and gains foldWide. Mobile devices that are not folds count as phones below
    // 768.
    void layoutModes_data()
    {
        QTest::addColumn<PlatformInfo>("platform");
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<LayoutModes>("expected");
        // The second member is the phone-class flag: deviceName turns iOS with it set into
        // "iPhone" and iOS without it into "iPad".
        const PlatformInfo desktop{OsFamily::Linux, false};
        const PlatformInfo mac{OsFamily::MacOS, false};
        const PlatformInfo iphone{OsFamily::IOS, true};
        const PlatformInfo ipad{OsFamily::IOS, false};
        const PlatformInfo android{OsFamily::Android, false};
        QTest::newRow("desktop at the default size") << desktop << QSizeF(1400, 900) << modes({"wide"});
        QTest::newRow("desktop at the minimum size") << desktop << QSizeF(900, 600) << modes({"wide"});
        // A macOS row is used here to show that the 900 cut-off holds for every non-mobile family,
        // not only Linux.
        QTest::newRow("desktop below 900 is nothing") << mac << QSizeF(899, 600) << modes({});
        // A small desktop window gets none of the mobile flags, neither narrow nor phone nor
        // singleLane; those flags are only raised for mobile platforms.
        QTest::newRow("desktop never narrow") << desktop << QSizeF(500, 400) << modes({});
        QTest::newRow("iphone portrait")
            << iphone << QSizeF(390, 844)
            << modes({"mobile", "phone", "narrow", "compactShell", "singleLane"});
        // A phone-class device at 700 wide is treated as an open fold rather than a phone, so
        // phone and singleLane stay off.
        QTest::newRow("fold open, narrow")
            << iphone << QSizeF(700, 800) << modes({"mobile", "narrow", "fold", "compactShell"});
        QTest::newRow("fold open at 767")
            << iphone << QSizeF(767, 700) << modes({"mobile", "narrow", "fold", "compactShell"});
        // At 768, one pixel past the previous row, narrow and compactShell turn off and foldWide
        // turns on.
        QTest::newRow("fold open at 768")
            << iphone << QSizeF(768, 700) << modes({"mobile", "fold", "foldWide"});
        QTest::newRow("fold open, wide")
            << iphone << QSizeF(1000, 700) << modes({"mobile", "fold", "foldWide", "wide"});
        // Without the phone-class flag, iOS at 700 wide is laid out as a phone: only phone-class
        // devices can be folds.
        QTest::newRow("ipad is never a fold")
            << ipad << QSizeF(700, 1000)
            << modes({"mobile", "phone", "narrow", "compactShell", "singleLane"});
        // A landscape iPad is wide even though it is mobile, because it passes the desktop width.
        QTest::newRow("ipad landscape") << ipad << QSizeF(1180, 820) << modes({"mobile", "wide"});
        // Android at 767 is still a phone, but at 800 it keeps only the mobile flag. So a tablet
        // at 800 is neither phone nor wide, even though it is more than 768 wide.
        QTest::newRow("android phone") << android << QSizeF(767, 400)
                                       << modes({"mobile", "phone", "narrow", "compactShell", "singleLane"});
        QTest::newRow("android tablet") << android << QSizeF(800, 1200) << modes({"mobile"});
    }
    void layoutModes()
    {
        QFETCH(PlatformInfo, platform);
        QFETCH(QSizeF, window);
        QFETCH(LayoutModes, expected);
        // The call is qualified because inside this class the plain name would find the slot of
        // the same name rather than the free function. The same applies to the other qualified
        // calls in this file.
        const LayoutModes got = quorvel::layoutModes(platform, window);
        // Each flag is compared on its own so that a failing row names the exact flag that
        // differs.
        QCOMPARE(got.mobile, expected.mobile);
        QCOMPARE(got.phone, expected.phone);
        QCOMPARE(got.narrow, expected.narrow);
        QCOMPARE(got.fold, expected.fold);
        QCOMPARE(got.foldWide, expected.foldWide);
        QCOMPARE(got.wide, expected.wide);
        QCOMPARE(got.compactShell, expected.compactShell);
        QCOMPARE(got.singleLane, expected.singleLane);
    }

    // The touch-point count decides the Macintosh case: a Mac user agent with 5 touch points is
    // classified as iOS (an iPad requesting desktop pages), but with 0 it stays macOS. An iPod
    // counts as phone-class, while an iPad does not. The OS family is stored as an int, so
    // OsFamily needs no metatype of its own.
    void classifyUserAgent_data()
    {
        QTest::addColumn<QString>("userAgent");
        QTest::addColumn<int>("touchPoints");
        QTest::addColumn<int>("os");
        QTest::addColumn<bool>("iphoneClass");
        QTest::newRow("iphone") << "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)" << 5
                                << int(OsFamily::IOS) << true;
        QTest::newRow("ipod") << "Mozilla/5.0 (iPod touch; CPU iPhone OS 15_0)" << 5 << int(OsFamily::IOS)
                              << true;
        QTest::newRow("ipad") << "Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X)" << 5 << int(OsFamily::IOS)
                              << false;
        QTest::newRow("ipad asking for desktop pages")
            << "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)" << 5 << int(OsFamily::IOS) << false;
        QTest::newRow("mac") << "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)" << 0 << int(OsFamily::MacOS)
                             << false;
        QTest::newRow("android") << "Mozilla/5.0 (Linux; Android 14; Pixel 8)" << 5 << int(OsFamily::Android)
                                 << false;
        QTest::newRow("desktop") << "Mozilla/5.0 (X11; Linux x86_64)" << 0 << int(OsFamily::Linux) << false;
    }
    void classifyUserAgent()
    {
        QFETCH(QString, userAgent);
        QFETCH(int, touchPoints);
        QFETCH(int, os);
        QFETCH(bool, iphoneClass);
        const PlatformInfo info = quorvel::classifyUserAgent(userAgent, touchPoints);
        QCOMPARE(int(info.os), os);
        QCOMPARE(info.iphoneClass, iphoneClass);
    }

    // Android devices below 768 are named phones and those from 768 up tablets, which is the same
    // cut-off as the layout modes use.
    void deviceAndStoreNames()
    {
        // Linux is not an Apple platform: its texts name a computer and the keyring.
        QCOMPARE(deviceName({OsFamily::Linux, false}, 1400), QStringLiteral("computer"));
        QCOMPARE(secureStoreName({OsFamily::Linux, false}), QStringLiteral("keyring"));
        QVERIFY(!isApplePlatform({OsFamily::Linux, false}));
        QCOMPARE(deviceName({OsFamily::MacOS, false}, 1400), QStringLiteral("Mac"));
        QCOMPARE(secureStoreName({OsFamily::MacOS, false}), QStringLiteral("Keychain"));
        QCOMPARE(deviceName({OsFamily::IOS, true}, 390), QStringLiteral("iPhone"));
        QCOMPARE(deviceName({OsFamily::IOS, false}, 1000), QStringLiteral("iPad"));
        QCOMPARE(deviceName({OsFamily::Android, false}, 767), QStringLiteral("Android phone"));
        QCOMPARE(deviceName({OsFamily::Android, false}, 768), QStringLiteral("Android tablet"));
        QCOMPARE(secureStoreName({OsFamily::Android, false}), QStringLiteral("Android Keystore"));
    }

    // Across these rows, saturation is capped at 50 in the light theme and at 38 in the dark one,
    // and the input's own lightness is ignored. The light theme uses lightness 50 for the
    // background at alpha 0.10, 30 for the text and 40 for the border at alpha 0.22. The dark
    // theme uses 55 for the background at 0.12, 76 for the text and 60 for the border at 0.22. Any
    // input that is not exactly six hex digits draws with the grey fallback's hue and saturation.
    void labelColors_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("border");
        QTest::newRow("blue, light: saturation capped at 50") << "0000ff" << false << "240,50,50,0.10"
                                                              << "240,50,30,1.00"
                                                              << "240,50,40,0.22";
        // Upper-case hex digits are accepted just like lower-case ones.
        QTest::newRow("blue, dark: saturation capped at 38") << "0000FF" << true << "240,38,55,0.12"
                                                             << "240,38,76,1.00"
                                                             << "240,38,60,0.22";
        QTest::newRow("pale: lightness is ignored") << "c5def5" << false << "209,50,50,0.10"
                                                    << "209,50,30,1.00"
                                                    << "209,50,40,0.22";
        // The grey's saturation of 9 is below the cap and passes through unchanged, because the
        // cap only ever lowers saturation.
        QTest::newRow("grey fallback colour itself") << "8b949e" << false << "212,9,50,0.10"
                                                     << "212,9,30,1.00"
                                                     << "212,9,40,0.22";
        // Three-digit shorthand is not expanded, so "fff" is rejected and draws the fallback grey.
        QTest::newRow("three digits draw grey") << "fff" << false << "212,9,50,0.10"
                                                << "212,9,30,1.00"
                                                << "212,9,40,0.22";
        // The fallback grey follows the dark theme's lightness and alpha values as well.
        QTest::newRow("empty draws grey") << "" << true << "212,9,55,0.12"
                                          << "212,9,76,1.00"
                                          << "212,9,60,0.22";
        // A leading hash is rejected even when six valid digits follow it.
        QTest::newRow("leading hash draws grey") << "#d73a4a" << false << "212,9,50,0.10"
                                                 << "212,9,30,1.00"
                                                 << "212,9,40,0.22";
        QTest::newRow("not hex draws grey") << "zzzzzz" << false << "212,9,50,0.10"
                                            << "212,9,30,1.00"
                                            << "212,9,40,0.22";
        // Black has zero saturation, so the hue prints as 0 through the clamp in hsla.
        QTest::newRow("black has no hue") << "000000" << false << "0,0,50,0.10"
                                          << "0,0,30,1.00"
                                          << "0,0,40,0.22";
    }
    void labelColors()
    {
        QFETCH(QString, hex);
        QFETCH(bool, dark);
        QFETCH(QString, background);
        QFETCH(QString, text);
        QFETCH(QString, border);
        const LabelColors c = quorvel::labelColors(hex, dark);
        // Colours are compared as web-rounded HSLA strings, so small differences in QColor's
        // internal channel values do not fail the comparison.
        QCOMPARE(hsla(c.background), background);
        QCOMPARE(hsla(c.text), text);
        QCOMPARE(hsla(c.border), border);
    }

    // Option names match case-sensitively. Lower case, an empty name and an unknown name all
    // return the same fallback colour.
    void optionColors()
    {
        QCOMPARE(optionColor(QStringLiteral("BLUE")), QColor(0x3b82f6));
        QCOMPARE(optionColor(QStringLiteral("TEAL")), QColor(0x14b8a6));
        QCOMPARE(optionColor(QStringLiteral("YELLOW")), QColor(0xfacc15));
        QCOMPARE(optionColor(QStringLiteral("blue")), QColor(0x9ca3af));
        QCOMPARE(optionColor(QString()), QColor(0x9ca3af));
        QCOMPARE(optionColor(QStringLiteral("MAGENTA")), QColor(0x9ca3af));
    }

    // Rows pin the initials rules. Runs of dots, dashes, underscores or white space split the
    // name, and the first letters of the first two parts are upper-cased. An empty name gives "?",
    // while a name that is only separators, or starts with one, yields its first character. The
    // colour is hashed from the whole string, surrounding spaces included.
    void avatars_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("two parts") << "jane.doe"
                                   << "JD" << QColor(0x4F6475);
        QTest::newRow("one part") << "octocat"
                                  << "O" << QColor(0xB0533C);
        QTest::newRow("empty") << ""
                               << "?" << QColor(0x2C6CBF);
        QTest::newRow("hash of the untrimmed name") << " x "
                                                    << "X" << QColor(0x4F6475);
        // An invalid QColor marks rows where only the initials are checked.
        QTest::newRow("runs of separators") << "mary--ann__smith"
                                            << "MA" << QColor();
        QTest::newRow("white space") << "  Ada   Lovelace "
                                     << "AL" << QColor();
        QTest::newRow("only separators") << "._-"
                                         << "." << QColor();
        QTest::newRow("leading separator") << "_bot"
                                           << "_" << QColor();
    }
    void avatars()
    {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QFETCH(QColor, colour);
        QCOMPARE(avatarInitials(name), initials);
        if (colour.isValid())
            QCOMPARE(avatarColor(name), colour);
    }

    // Under a minute, including a negative age, reads "just now". Minutes are counted up to 59,
    // whole hours are floored up to 1439 minutes (which gives 23 h), and after that whole days are
    // floored, using the singular only for exactly one day.
    void ageText_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("future") << qint64(-5) << "just now";
        QTest::newRow("0") << qint64(0) << "just now";
        QTest::newRow("1") << qint64(1) << "1 min ago";
        QTest::newRow("59") << qint64(59) << "59 min ago";
        QTest::newRow("60") << qint64(60) << "1 h ago";
        QTest::newRow("1439") << qint64(1439) << "23 h ago";
        QTest::newRow("1440") << qint64(1440) << "1 day ago";
        QTest::newRow("2879") << qint64(2879) << "1 day ago";
        QTest::newRow("2880") << qint64(2880) << "2 days ago";
        QTest::newRow("30 days") << qint64(30 * 1440) << "30 days ago";
    }
    void ageText()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, text);
        QCOMPARE(quorvel::ageText(minutes), text);
        const QDateTime now(QDate(2024, 3, 10), QTime(12, 0));
        // The second overload measures from a fixed moment. The extra 30 seconds shows that
        // partial minutes are floored: 59 minutes 30 seconds still reads "59 min ago".
        QCOMPARE(quorvel::ageText(now.addSecs(-minutes * 60 - 30), now), text);
    }

    // A moment on the same day as now shows only the time, and the locale decides between 24-hour
    // and 12-hour clocks, with hours zero-padded either way. Other days add a month and day
    // without a year, in the locale's order. Seconds are never shown.
    void clockTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("text");
        const QDate today(2024, 3, 10);
        QTest::newRow("today, day-first locale") << "en_GB" << QDateTime(today, QTime(9, 5)) << "09:05";
        QTest::newRow("today, 12-hour locale") << "en_US" << QDateTime(today, QTime(14, 5)) << "02:05 PM";
        QTest::newRow("yesterday, day first")
            << "en_GB" << QDateTime(today.addDays(-1), QTime(23, 59)) << "9 Mar, 23:59";
        QTest::newRow("another month, month first")
            << "en_US" << QDateTime(QDate(2024, 2, 3), QTime(7, 0)) << "Feb 3, 07:00 AM";
        QTest::newRow("German") << "de_DE" << QDateTime(QDate(2024, 1, 3), QTime(7, 0)) << "3 Jan., 07:00";
        QTest::newRow("C locale drops seconds") << "C" << QDateTime(today, QTime(7, 8, 9)) << "07:08";
    }
    void clockTime()
    {
        QFETCH(QString, locale);
        QFETCH(QDateTime, moment);
        QFETCH(QString, text);
        // Now is fixed at 18:00 on 10 March, so the "today" rows share its date, and 23:59 on the
        // previous day still gets a date prefix.
        const QDateTime now(QDate(2024, 3, 10), QTime(18, 0));
        QCOMPARE(quorvel::clockTime(moment, now, QLocale(locale)), text);
    }
};

// A core application is enough here, since these rules draw nothing. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCommonRules)
#include "test_common_rules.moc"
