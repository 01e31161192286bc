// The width of the date columns: wide enough for every text a date column
// shows (defer, due, completion and planned dates, relative day names, the
// no-value texts), each beside its icon, with the highlight padding and the
// space between columns; the forecast's event texts only when asked; and the
// measured table kept per day, since relative day names change with it.
#include "../../VellocModel/StoreTestSupport.h"

#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/ConditionalDisplayColors.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMDateFormatter.h"
#include "VellocModel/Objects/VLMKeys.h"

#include <QFontMetricsF>
#include <cmath>
#include <gtest/gtest.h>

namespace velloc {
namespace {

using Manager = VLIMetadataItemsLayoutManager;

class DateColumnWidthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Manager::currentLocaleDidChange(); // no tables of earlier tests
        store = package.create();
        ASSERT_TRUE(store);
        context = store->editingContext();
        caches = VLMDataStoreCaches::forDataStore(store.get());
        ASSERT_TRUE(caches);
        context->setClock([this] { return now; });
    }
    // The width a text takes in a date column.
    static double columnWidthForText(const QString& text)
    {
        const QFontMetricsF metrics(VLIFontRegistry::sharedFontRegistry()->dateTimeMetadataFont());
        const double icon = Manager::repeatAttributePlatformIcon().deviceIndependentSize().width();
        return std::ceil(metrics.horizontalAdvance(text) + icon)
               + 2 * ConditionalDisplayColors::shared().textFieldHighlightPadding();
    }

    QDateTime now = QDateTime(QDate(2026, 9, 23), QTime(10, 0));
    storetest::Package package;
    std::unique_ptr<VLMXMLDataStore> store;
    VLMEditingContext* context = nullptr;
    VLMDataStoreCaches* caches = nullptr;
};

TEST_F(DateColumnWidthTest, FitsEveryDateTextOfEveryDateColumn)
{
    const double width = Manager::minimumDateColumnWidth(context, false);
    std::vector<QDateTime> dates;
    const QDate today = now.date();
    for (int offset = -3; offset <= 10; ++offset)
        for (const QTime& time : {QTime(0, 0), QTime(9, 0), QTime(12, 59), QTime(17, 0), QTime(23, 59)})
            dates.push_back(QDateTime(today.addDays(offset), time));
    for (int month = 1; month <= 12; ++month)
        dates.push_back(QDateTime(QDate(2027, month, 28), QTime(12, 59)));
    int measured = 0;
    for (const QString& key : {VLMTaskDateToStart, VLMTaskDatePlanned, VLMTaskDateDue, VLMTaskDateCompleted}) {
        for (const auto& [relative, referenceNow] : {std::pair{true, false}, {true, true}, {false, false}, {false, true}}) {
            VLMDateFormatterConfiguration configuration;
            configuration.setPropertyName(key);
            configuration.setUsesRelativeDayNames(relative);
            configuration.setUsesCurrentDateAsAutomaticStylingReferenceDate(referenceNow);
            const auto formatter = caches->dateFormatterWithConfiguration(configuration);
            for (const QDateTime& date : dates) {
                const QString text = formatter->stringForDate(date);
                ASSERT_FALSE(text.isEmpty());
                EXPECT_LE(columnWidthForText(text), width) << key.toStdString() << ": " << text.toStdString();
                ++measured;
            }
        }
    }
    EXPECT_GT(measured, 1000);
    for (const QString& text : {Manager::deferNoValueDisplayString(), Manager::dueNoValueDisplayString(),
                                Manager::completionDateNoValueDisplayString()})
        EXPECT_LE(columnWidthForText(text), width) << text.toStdString();
    // Even a text of nothing keeps room for the icon, the padding and the gap.
    EXPECT_GE(width, columnWidthForText(QString()) + VLILayoutConstraintConstants::intercolumnSpacing());
}

TEST_F(DateColumnWidthTest, TheForecastsEventTextsOnlyWidenTheColumnWhenAsked)
{
    const double plain = Manager::minimumDateColumnWidth(context, false);
    const double withEvents = Manager::minimumDateColumnWidth(context, true);
    EXPECT_GE(withEvents, plain);
    EXPECT_EQ(Manager::minimumDateColumnWidth(context, false), plain) << "the answer does not depend on earlier calls";
}

TEST_F(DateColumnWidthTest, TheMeasuredTableIsKeptForTheDayItWasMeasuredOn)
{
    const int before = Manager::columnBoundsMeasurementCount();
    const auto first = Manager::columnBoundsTable(context, std::nullopt);
    EXPECT_EQ(Manager::columnBoundsMeasurementCount(), before + 1);
    now = now.addSecs(3600);
    (void)Manager::columnBoundsTable(context, std::nullopt);
    EXPECT_EQ(Manager::columnBoundsMeasurementCount(), before + 1) << "later the same day: the same table";

    // The next day "Tomorrow" names another date: measured afresh, and the
    // earlier day's table is gone.
    now = now.addDays(1);
    const auto next = Manager::columnBoundsTable(context, std::nullopt);
    EXPECT_EQ(Manager::columnBoundsMeasurementCount(), before + 2);
    EXPECT_EQ(Manager::cachedColumnBoundsTableCount(), 1);
    EXPECT_EQ(next.size(), first.size());
    (void)Manager::columnBoundsTable(context, std::nullopt);
    EXPECT_EQ(Manager::columnBoundsMeasurementCount(), before + 2);
}

} // namespace
} // namespace velloc
