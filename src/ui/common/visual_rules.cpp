/*
 * Derives the colours for label chips from a hex colour, for Status options from a colour name,
 * and for avatars without a picture from a person's name. Each function depends only on its
 * arguments and keeps its table in a function-local static built on first use, so the same input
 * always gives the same result. Label colours keep only the source hue and a capped saturation,
 * then take their lightness and alpha from the theme.
 */
#include "visual_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace quorvel {

namespace {

// Anchored at both ends, so a string with a leading '#' or with seven characters fails and falls
// back to the default colour.
bool isSixHexDigits(const QString &text)
{
    static const QRegularExpression sixHex(QStringLiteral("^[0-9a-fA-F]{6}$"));
    return sixHex.match(text).hasMatch();
}

// Takes hue in degrees and saturation and lightness as percentages, and scales each to the 0–1
// range QColor::fromHslF expects; e.g. (210, 38, 55) becomes (0.583, 0.38, 0.55).
QColor hsla(int hue, int saturation, int lightness, qreal alpha)
{
    return QColor::fromHslF(hue / 360.0f, saturation / 100.0f, lightness / 100.0f, float(alpha));
}

} // namespace

LabelColors labelColors(const QString &hex, bool dark)
{
    const QColor source(QLatin1Char('#') + (isSixHexDigits(hex) ? hex : QStringLiteral("8b949e")));
    // Grey has no hue; Qt reports -1 where the web reports 0.
    int hue = int(std::lround(std::max(0.0f, source.hslHueF()) * 360.0f)) % 360;
    const int saturation = int(std::lround(source.hslSaturationF() * 100.0f));
    // Background, text and border, in the order of LabelColors' fields; the themes differ only in
    // lightness, alpha and the saturation cap (38 dark, 50 light), so a label at 100% saturation
    // is drawn at 38 or 50.
    if (dark) {
        const int s = std::min(saturation, 38);
        return {hsla(hue, s, 55, 0.12), hsla(hue, s, 76, 1.0), hsla(hue, s, 60, 0.22)};
    }
    const int s = std::min(saturation, 50);
    return {hsla(hue, s, 50, 0.10), hsla(hue, s, 30, 1.0), hsla(hue, s, 40, 0.22)};
}

QColor optionColor(const QString &name)
{
    static const QHash<QString, QColor> colours{
        {QStringLiteral("BLUE"), QColor(0x3b82f6)},   {QStringLiteral("GREEN"), QColor(0x22c55e)},
        {QStringLiteral("YELLOW"), QColor(0xfacc15)}, {QStringLiteral("ORANGE"), QColor(0xf97316)},
        {QStringLiteral("RED"), QColor(0xef4444)},    {QStringLiteral("PINK"), QColor(0xec4899)},
        {QStringLiteral("PURPLE"), QColor(0xa855f7)}, {QStringLiteral("GRAY"), QColor(0x9ca3af)},
        {QStringLiteral("TEAL"), QColor(0x14b8a6)},
    };
    // The lookup is case-sensitive, so "blue" or an empty name gets the same fallback as an
    // unknown name.
    return colours.value(name, QColor(0x9ca3af));
}

// Returns the first UTF-16 code unit, or the first two when the first is a high surrogate and
// another unit follows; an empty text gives an empty string.
static QString firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return {};
    // Keep a surrogate pair together so a name starting with an emoji stays whole.
    const qsizetype length = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(length);
}

// Splits on runs of whitespace, dots, underscores and hyphens: "foo.bar" gives "FB" and "foo"
// gives "F"; three or more parts use only the first two, and a name of spaces only gives "?".
QString avatarInitials(const QString &name)
{
    static const QRegularExpression separators(QStringLiteral("[\\s._-]+"));
    const QString trimmed = name.trimmed();
    const QStringList parts = trimmed.split(separators, Qt::SkipEmptyParts);
    if (parts.size() >= 2)
        return (firstCharacter(parts.at(0)) + firstCharacter(parts.at(1))).toUpper();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    return firstCharacter(trimmed).toUpper();
}

// Hashes the UTF-16 code units with a multiplier of 31, wrapping at 2^32, and picks one of six
// colours by remainder; e.g. "ab" hashes to 97*31+98 = 3105, and 3105 % 6 = 3 picks the fourth
// entry.
QColor avatarColor(const QString &name)
{
    static const std::array<QColor, 6> palette{QColor(0x2C6CBF), QColor(0x3D7A5C), QColor(0x8A5A9E),
                                               QColor(0xB0533C), QColor(0x4F6475), QColor(0x2F7F86)};
    quint32 hash = 0;
    for (const QChar unit : name)
        hash = hash * 31u + unit.unicode();
    return palette.at(hash % palette.size());
}

} // namespace quorvel
