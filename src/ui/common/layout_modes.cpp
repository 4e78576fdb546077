/*
 * Works out the platform family and derives layout flags and device texts from it. A PlatformInfo
 * comes either from the build's OS macros (currentPlatform) or from a user-agent string plus
 * touch-point count (classifyUserAgent). layoutModes then combines the touch test and the fold
 * test with fixed width thresholds into one LayoutModes value. deviceName and secureStoreName pick
 * a fixed or translated name from the same PlatformInfo. Apart from translation lookups, every
 * function is a pure function of its arguments.
 */
#include "layout_modes.h"

#include <QCoreApplication>
#include <algorithm>

namespace quorvel {

namespace {
// Widths at or below 767 count as small. foldWide starts at 768, so an integer-width open fold is
// exactly one of narrow or foldWide.
constexpr qreal kNarrowMaxWidth = 767;
// wide tests only the width, so it can hold on any platform; widths from 768 to 899 are neither
// small nor wide.
constexpr qreal kWideMinWidth = 900;
// Compared against the shorter window side, so turning the device does not change the outcome.
constexpr qreal kFoldMinShortSide = 600;
} // namespace

// Only desktop families come out of here, always with iphoneClass false.
PlatformInfo currentPlatform()
{
#if defined(Q_OS_MACOS)
    return {OsFamily::MacOS, false};
#elif defined(Q_OS_WIN)
    return {OsFamily::Windows, false};
#else
    return {OsFamily::Linux, false};
#endif
}

PlatformInfo classifyUserAgent(const QString &userAgent, int maxTouchPoints)
{
    const bool iphoneClass =
        userAgent.contains(QLatin1String("iPhone")) || userAgent.contains(QLatin1String("iPod"));
    const bool macintosh = userAgent.contains(QLatin1String("Macintosh"));
    // iPads ask for desktop pages and then name themselves a Macintosh; only the touch points tell.
    if (iphoneClass || userAgent.contains(QLatin1String("iPad")) || (macintosh && maxTouchPoints > 1))
        return {OsFamily::IOS, iphoneClass};
    // Android is tested before the Macintosh and Windows checks; any agent that matches nothing
    // counts as Linux.
    if (userAgent.contains(QLatin1String("Android")))
        return {OsFamily::Android, false};
    if (macintosh)
        return {OsFamily::MacOS, false};
    if (userAgent.contains(QLatin1String("Windows")))
        return {OsFamily::Windows, false};
    return {OsFamily::Linux, false};
}

bool isTouchPlatform(const PlatformInfo &platform)
{
    return platform.os == OsFamily::IOS || platform.os == OsFamily::Android;
}

bool isApplePlatform(const PlatformInfo &platform)
{
    return platform.os == OsFamily::MacOS || platform.os == OsFamily::IOS;
}

// An iPhone-class window of 700x900 has shorter side 700 ≥ 600, so it counts as open; iPads never
// do, because iphoneClass is false for them.
bool isFoldOpen(const PlatformInfo &platform, QSizeF window)
{
    return platform.os == OsFamily::IOS && platform.iphoneClass &&
           std::min(window.width(), window.height()) >= kFoldMinShortSide;
}

// Traced examples: an iPhone at 390x844 is small and not a fold, so mobile, phone, narrow,
// compactShell and singleLane hold. An open fold at 700x900 gets narrow, compactShell and fold but
// not phone or singleLane. A desktop at 1400x900 gets only wide.
LayoutModes layoutModes(const PlatformInfo &platform, QSizeF window)
{
    const bool touch = isTouchPlatform(platform);
    const bool foldOpen = isFoldOpen(platform, window);
    const bool smallWidth = window.width() <= kNarrowMaxWidth;
    LayoutModes modes;
    modes.mobile = touch;
    modes.phone = touch && smallWidth && !foldOpen;
    modes.narrow = touch && smallWidth;
    modes.fold = foldOpen;
    modes.foldWide = foldOpen && window.width() >= kNarrowMaxWidth + 1;
    modes.wide = window.width() >= kWideMinWidth;
    modes.compactShell = touch && smallWidth;
    modes.singleLane = modes.compactShell && !foldOpen;
    return modes;
}

QString deviceName(const PlatformInfo &platform, qreal windowWidth)
{
    switch (platform.os) {
    case OsFamily::MacOS:
        return QStringLiteral("Mac");
    case OsFamily::IOS:
        return platform.iphoneClass ? QStringLiteral("iPhone") : QStringLiteral("iPad");
    case OsFamily::Android:
        // Uses the same 767 limit as layoutModes, so an Android window 768 wide is named a tablet.
        return windowWidth <= kNarrowMaxWidth ? QCoreApplication::translate("Platform", "Android phone")
                                              : QCoreApplication::translate("Platform", "Android tablet");
    case OsFamily::Linux:
    case OsFamily::Windows:
        break;
    }
    return QCoreApplication::translate("Platform", "computer");
}

QString secureStoreName(const PlatformInfo &platform)
{
    // Android is checked first; Linux and Windows both fall through to the translated generic
    // name.
    if (platform.os == OsFamily::Android)
        return QStringLiteral("Android Keystore");
    if (isApplePlatform(platform))
        return QStringLiteral("Keychain");
    return QCoreApplication::translate("Platform", "keyring");
}

} // namespace quorvel
