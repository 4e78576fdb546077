#pragma once

#include <QLocale>
#include <QStringList>

class QCoreApplication;

namespace quorvel {

// Where translations of the interface are looked for: the installed folder beside the binary's
// (<prefix>/share/quorvel/translations), then the system's.
[[nodiscard]] QStringList translationFolders();

// Installs the translation of the interface for `locale` when one of `folders` holds it (with Qt's
// own texts for that locale), and says whether one was found. English needs none.
bool installSystemTranslation(QCoreApplication &app, const QLocale &locale = QLocale::system(),
                              const QStringList &folders = translationFolders());

} // namespace quorvel
