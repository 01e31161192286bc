/*
 * Measures the advance of a text in a font and remembers it in a table per font, found by a linear
 * search over a handful of fonts. An event filter on the application drops all tables when the
 * application font changes. The function statics have no locking, so calls must stay on one
 * thread.
 */
#include "App/Theme/VLITextWidths.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>

#include <vector>

namespace velloc {

namespace {

constexpr qsizetype MaximumTextsPerFont = 4096;
constexpr size_t MaximumFonts = 16;

struct FontWidths {
    QFont font;
    QHash<QString, double> widths;
};

std::vector<FontWidths>& tables()
{
    static std::vector<FontWidths> kept;
    return kept;
}

// Drops the widths when the application's fonts change.
class FontChangeListener : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees events for other objects too, hence the check on
        // the receiver.
        if (watched == qApp && event->type() == QEvent::ApplicationFontChange)
            VLIForgetTextWidths();
        return false;
    }
};

void listenForFontChanges()
{
    static bool listening = false;
    // Without an application the flag stays false, so a later call tries again.
    if (listening || !qApp)
        return;
    listening = true;
    qApp->installEventFilter(new FontChangeListener(qApp));
}

} // namespace

double VLITextWidth(const QFont& font, const QString& text)
{
    if (text.isEmpty())
        return 0;
    listenForFontChanges();
    std::vector<FontWidths>& kept = tables();
    FontWidths* table = nullptr;
    for (FontWidths& candidate : kept)
        if (candidate.font == font) {
            table = &candidate;
            break;
        }
    if (!table) {
        // A seventeenth font empties all sixteen tables. This has to come before the push_back,
        // because the pointer taken below goes into the vector's storage.
        if (kept.size() >= MaximumFonts)
            kept.clear();
        kept.push_back(FontWidths{font, {}});
        table = &kept.back();
    }
    if (const auto found = table->widths.constFind(text); found != table->widths.constEnd())
        return *found;
    // Only this font's texts are dropped; the other tables keep theirs.
    if (table->widths.size() >= MaximumTextsPerFont)
        table->widths.clear();
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    table->widths.insert(text, width);
    return width;
}

void VLIForgetTextWidths()
{
    tables().clear();
}

} // namespace velloc
