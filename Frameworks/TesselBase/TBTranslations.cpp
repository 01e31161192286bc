/*
 * Loads the required English catalogue and, where there is one, the locale's catalogue as a layer
 * above it.
 */
#include "TesselBase/TBTranslations.h"

#include <QCoreApplication>
#include <QTranslator>

bool TBInstallTranslations(const QString& baseName, const QLocale& locale)
{
    const QString directory = QStringLiteral(":/i18n");
    auto* english = new QTranslator(QCoreApplication::instance());
    if (!english->load(baseName + QStringLiteral("_en"), directory)) {
        delete english;
        return false;
    }
    QCoreApplication::installTranslator(english);
    // Installed later, so asked first; an English locale finds the English one again.
    auto* local = new QTranslator(QCoreApplication::instance());
    // For a base name "app" and locale de_DE, Qt looks for "app_de_DE" and then "app_de". Finding
    // neither still counts as success.
    if (locale.language() != QLocale::English && local->load(locale, baseName, QStringLiteral("_"), directory))
        QCoreApplication::installTranslator(local);
    else
        delete local;
    return true;
}
