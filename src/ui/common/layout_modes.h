#pragma once

#include <QSizeF>
#include <QString>

namespace quorvel {

// The operating system family the interface runs on, as far as texts and layouts care.
enum class OsFamily { Linux, MacOS, Windows, IOS, Android };

// What the interface knows about its platform, decided once at start.
struct PlatformInfo {
    OsFamily os = OsFamily::Linux;
    bool iphoneClass = false; // an iPhone or iPod, as opposed to an iPad
    bool operator==(const PlatformInfo &) const = default;
};

// The named layout conditions every screen uses. On a desktop only `wide` can hold.
struct LayoutModes {
    bool mobile = false;
    bool phone = false;
    bool narrow = false;
    bool fold = false;
    bool foldWide = false;
    bool wide = false;
    bool compactShell = false; // the drawer layout of the shell
    bool singleLane = false;   // one lane at a time on the board
    bool operator==(const LayoutModes &) const = default;
};

// The platform this binary was built for (desktop builds only classify as a desktop).
[[nodiscard]] PlatformInfo currentPlatform();
// Classifies a phone or tablet shell's user agent, with the device's reported touch points.
[[nodiscard]] PlatformInfo classifyUserAgent(const QString &userAgent, int maxTouchPoints);

[[nodiscard]] bool isTouchPlatform(const PlatformInfo &platform);
// Apple platforms offer the iCloud Keychain; every text that names it is picked by this.
[[nodiscard]] bool isApplePlatform(const PlatformInfo &platform);
// An iPhone-class device whose shorter window side is at least 600 px: a foldable held open.
[[nodiscard]] bool isFoldOpen(const PlatformInfo &platform, QSizeF window);
[[nodiscard]] LayoutModes layoutModes(const PlatformInfo &platform, QSizeF window);

// How texts name this device: "Mac", "iPhone", "iPad", "Android phone", "Android tablet", "computer".
[[nodiscard]] QString deviceName(const PlatformInfo &platform, qreal windowWidth);
// How texts name the secure store the token lives in.
[[nodiscard]] QString secureStoreName(const PlatformInfo &platform);

} // namespace quorvel
