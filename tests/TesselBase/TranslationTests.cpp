// The catalogues the application carries: plural forms read as English does,
// and the committed English catalogue spells every plural text it extracts.

#include "TesselBase/TBTranslations.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

TEST(Translations, PluralTextsReadAsEnglishWhateverTheLocale)
{
    // The test main installed them for the process's locale; a locale without
    // a catalogue of its own falls back to the English forms.
    ASSERT_TRUE(TBInstallTranslations(QStringLiteral("velloc"), QLocale(QLocale::Swahili)));
    const struct { int n; const char* expected; } cases[] = {{0, "0 items"}, {1, "1 item"}, {2, "2 items"}, {21, "21 items"}};
    for (const auto& c : cases)
        EXPECT_EQ(QCoreApplication::translate("VellocModel", "%n item(s)", nullptr, c.n), QLatin1String(c.expected)) << c.n;
    EXPECT_FALSE(TBInstallTranslations(QStringLiteral("no-such-catalogue")));
}

TEST(Translations, EveryPluralTextOfTheEnglishCatalogueHasItsForms)
{
    QFile file(velloc::test::sourceDir() + QStringLiteral("/translations/velloc_en.ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString source;
    QStringList forms;
    int plurals = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("message")) {
            source.clear();
            forms.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform")) {
            forms << xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message") && source.contains(QLatin1String("%n"))) {
            ++plurals;
            ASSERT_EQ(forms.size(), 2) << qPrintable(source) << ": write its singular and plural in the catalogue";
            for (const QString& form : forms) {
                EXPECT_FALSE(form.isEmpty()) << qPrintable(source);
                EXPECT_FALSE(form.contains(QLatin1String("(s)"))) << qPrintable(source);
                EXPECT_TRUE(form.contains(QLatin1String("%n"))) << qPrintable(source);
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_GT(plurals, 0);
}

} // namespace
