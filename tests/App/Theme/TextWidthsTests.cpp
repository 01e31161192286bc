// Text widths measured once per font: every answer is what the font's
// metrics say, for fonts that differ only in weight or size, and for tables
// that fill up.

#include "App/Theme/VLITextWidths.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

namespace velloc::test {
namespace {

double measured(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

TEST(TextWidths, AreTheFontsOwnWidthsWhateverWasAskedBefore)
{
    VLIForgetTextWidths();
    QFont plain = QApplication::font();
    plain.setPointSizeF(10);
    QFont bold = plain;
    bold.setBold(true);
    QFont larger = plain;
    larger.setPointSizeF(14);
    const QString texts[] = {QStringLiteral("Due Tomorrow"), QStringLiteral("Errands"), QStringLiteral("WWWWWW"),
                             QStringLiteral("iiiiii"), QStringLiteral("Café ☕")};
    // Asked twice in a row and interleaved: the second answer comes from the table.
    for (int pass = 0; pass < 2; ++pass)
        for (const QString& text : texts)
            for (const QFont& font : {plain, bold, larger}) {
                SCOPED_TRACE(text.toStdString() + " " + font.toString().toStdString());
                EXPECT_DOUBLE_EQ(VLITextWidth(font, text), measured(font, text));
            }
    EXPECT_GT(VLITextWidth(larger, QStringLiteral("WWWWWW")), VLITextWidth(plain, QStringLiteral("WWWWWW")));
    EXPECT_EQ(VLITextWidth(plain, QString()), 0.0);

    // More texts than a table keeps, and more fonts than are kept: still right.
    for (int i = 0; i < 5000; ++i)
        VLITextWidth(plain, QString::number(i));
    for (int size = 6; size < 30; ++size) {
        QFont font = plain;
        font.setPointSize(size);
        EXPECT_DOUBLE_EQ(VLITextWidth(font, texts[0]), measured(font, texts[0]));
    }
    EXPECT_DOUBLE_EQ(VLITextWidth(plain, QStringLiteral("42")), measured(plain, QStringLiteral("42")));
}

} // namespace
} // namespace velloc::test
