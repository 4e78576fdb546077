#pragma once

#include <QColor>
#include <QString>

namespace quorvel {

// The three colours a label chip is drawn in for one theme.
struct LabelColors {
    QColor background;
    QColor text;
    QColor border;
    bool operator==(const LabelColors &) const = default;
};

// Turns a label's GitHub colour (six hex digits, no '#') into chip colours. Only the hue and
// saturation are kept, so every label reads well on both themes; anything that is not six hex
// digits draws in GitHub's neutral grey.
[[nodiscard]] LabelColors labelColors(const QString &hex, bool dark);

// The colour of a Status option ("BLUE", "GREEN", ...); unknown or missing names draw as GRAY.
[[nodiscard]] QColor optionColor(const QString &name);

// The one or two letters an avatar without a picture shows.
[[nodiscard]] QString avatarInitials(const QString &name);
// The background of such an avatar, stable for a name.
[[nodiscard]] QColor avatarColor(const QString &name);

} // namespace quorvel
