#pragma once
// Installs the application's catalogues from the resource ":/i18n": the
// English one always (it holds the plural forms of the "%n" texts, which the
// sources cannot spell for every count), then the user's locale's over it when
// one exists. Call once, after the application object exists; the translators
// live until the process ends.

#include <QLocale>
#include <QString>

// Returns false when not even the English catalogue is in the resources.
bool TBInstallTranslations(const QString& baseName, const QLocale& locale = QLocale());
