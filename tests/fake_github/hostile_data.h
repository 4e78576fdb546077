#pragma once

// A board whose every name is markup, for checking that the interface draws GitHub's text as
// text: GitHub accepts any characters in titles, bodies, label names and descriptions, option
// names and project titles, so "<h1>Wide</h1>" is a title a user can really meet.

#include "fake_data.h"

namespace fakegithub::hostile {

// A heading, an escaped tag and plain words: shown as markup it comes out as a large "Wide" and
// "<br>", shown as text it reads exactly like this.
inline const QString kTitle = QStringLiteral("<h1>Wide</h1> Escape &lt;br&gt; in titles");
// Short enough for one line in any lane, so that its card is as tall as an ordinary one-line card.
inline const QString kShortTitle = QStringLiteral("<h1>Wide</h1>");
inline const QString kOrdinaryTitle = QStringLiteral("Ordinary card");
inline const QString kLabel = QStringLiteral("<b>bold</b> label");
inline const QString kLabelDescription = QStringLiteral("<h2>Big</h2> description");
inline const QString kLane = QStringLiteral("<i>Lane</i> &amp; co");
inline const QString kBoard = QStringLiteral("<h1>Board</h1> &lt;b&gt;");
inline const QString kBody = QStringLiteral("<h1>Body</h1> <img src=\"body.png\"> text");
// The picture a title names; drawn as markup, the title would fetch it from this path.
inline const QString kPicturePath = QStringLiteral("/hostile-picture.png");

// Every piece of markup above, for checks that look for any of them on screen.
[[nodiscard]] QStringList markers();

// The picture title for a server at `base` (the fake's own address, so a fetch shows up there).
[[nodiscard]] QString pictureTitle(const QString &base);

// Adds, to a repository "octocat/website" of the viewer, a board titled kBoard with the lanes
// kLane, "In Progress" and "Done", and in kLane: the cards kTitle (labelled kLabel, with a body
// and a comment of markup), kShortTitle, kOrdinaryTitle and the picture title.
Project &addBoard(Data &data, const QString &pictureBase);

} // namespace fakegithub::hostile
