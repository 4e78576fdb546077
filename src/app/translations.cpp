#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace quorvel {

QStringList translationFolders()
{
    return {QDir::cleanPath(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/../share/quorvel/translations")),
            QStringLiteral("/usr/share/quorvel/translations")};
}

bool installSystemTranslation(QCoreApplication &app, const QLocale &locale, const QStringList &folders)
{
    auto *ours = new QTranslator(&app);
    bool found = false;
    for (const QString &folder : folders) {
        // load() walks the locale's languages (de_AT, de, ...) itself.
        if (ours->load(locale, QStringLiteral("quorvel"), QStringLiteral("_"), folder)) {
            found = true;
            break;
        }
    }
    if (!found) {
        delete ours;
        return false;
    }
    QCoreApplication::installTranslator(ours);
    // Qt's own texts (the context menu of a text field, ...) in the same language, when installed.
    auto *qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return true;
}

} // namespace quorvel
