// The model's texts about dates and estimates: the labels of a row's fields,
// the date kinds, the date and count texts exports and scripts write, and the
// estimate formatters.
#include "ModelTestSupport.h"

#include "TesselFoundation/VLRelativeDateParser.h"
#include "TesselFoundation/VLXMLDate.h"
#include "VellocModel/RowSupport/VLMDateTexts.h"

#include <QLocale>
#include <QSet>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// American English for the texts that follow the locale.
class DateTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before the next line replaces that default.
        saved_ = QLocale();
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }
    // GoogleTest runs this even after a failed ASSERT in the test body, so the American locale
    // does not leak into later tests of the same process.
    void TearDown() override { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

} // namespace

// Walks a table of keys: an object's own date and its effective date share one label and one kind,
// so a row reads the same whether the date was set on the action or comes from its container.
TEST_F(DateTexts, DateKeysHaveTheirLabelsAndKinds)
{
    const struct {
        QString key;
        const char* label;
        VLMDateKind kind;
    } cases[] = {
        {VLMTaskDateToStart, "Defer", VLMDateKind::Defer},
        {VLMTaskEffectiveDateToStart, "Defer", VLMDateKind::Defer},
        {VLMTaskDatePlanned, "Planned", VLMDateKind::Planned},
        {VLMTaskEffectiveDatePlanned, "Planned", VLMDateKind::Planned},
        {VLMTaskDateDue, "Due", VLMDateKind::Due},
        {VLMTaskEffectiveDateDue, "Due", VLMDateKind::Due},
        {VLMTaskDateCompleted, "Completed", VLMDateKind::Completed},
        {VLMActiveObjectDateHidden, "Dropped", VLMDateKind::Dropped},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VLMFieldLabelProvider::primaryLabelForDateKey(c.key), QString::fromUtf8(c.label)) << qPrintable(c.key);
        EXPECT_EQ(VLMDateKindForDateKey(c.key), c.kind) << qPrintable(c.key);
    }
    // A key that is no date has no label (a programming error, logged) and is the due kind.
    EXPECT_TRUE(VLMFieldLabelProvider::primaryLabelForDateKey(VLMNamedObjectName).isEmpty());
    // The fallback has the same value as a real due date, so the kind alone cannot tell a caller
    // that the key was no date; the empty label can.
    EXPECT_EQ(VLMDateKindForDateKey(VLMNamedObjectName), VLMDateKind::Due);

    // The raw kinds the inspector and the notification settings use, and back to their keys.
    EXPECT_EQ(int(VLMDateKind::Due), 0);
    // These numbers are pinned one by one because they are used outside the enum; inserting or
    // reordering a kind would shift them. Dropped has no number pinned here and takes part in the
    // round trip below.
    EXPECT_EQ(int(VLMDateKind::Planned), 1);
    EXPECT_EQ(int(VLMDateKind::Defer), 2);
    EXPECT_EQ(int(VLMDateKind::Completed), 3);
    // The round trip starts from the kind because two keys can share one: VLMTaskDateDue and
    // VLMTaskEffectiveDateDue both give Due, so going from key to kind and back could not return
    // both.
    for (VLMDateKind kind : {VLMDateKind::Due, VLMDateKind::Planned, VLMDateKind::Defer, VLMDateKind::Completed, VLMDateKind::Dropped})
        EXPECT_EQ(VLMDateKindForDateKey(VLMDateKeyForDateKind(kind)), kind);

    EXPECT_EQ(FieldLabelProvider::multiplesLabel(DateKind::Defer), QStringLiteral("Defer Dates"));
    EXPECT_EQ(FieldLabelProvider::multiplesLabel(DateKind::Planned), QStringLiteral("Planned Dates"));
    EXPECT_EQ(FieldLabelProvider::multiplesLabel(DateKind::Due), QStringLiteral("Due Dates"));
}

TEST_F(DateTexts, EveryMetadataItemHasALabelAndAnEmptyFieldText)
{
    // Sets drop repeated texts, so comparing their sizes with the number of items at the end shows
    // that no two items share a label or a placeholder.
    QSet<QString> labels, placeholders;
    for (OutlineMetadataItem item : OutlineMetadataItemAllCases()) {
        const QString label = FieldLabelProvider::label(item, VLMFieldLabelProvider::Label);
        const QString placeholder = FieldLabelProvider::label(item, VLMFieldLabelProvider::Placeholder);
        EXPECT_FALSE(label.isEmpty()) << int(item);
        EXPECT_FALSE(placeholder.isEmpty()) << int(item);
        EXPECT_NE(label, placeholder) << int(item);
        // 7 stands for a usage the provider does not know: it answers with the label instead of an
        // empty text.
        EXPECT_EQ(FieldLabelProvider::label(item, 7), label) << "other usages are the label";
        labels.insert(label);
        placeholders.insert(placeholder);
    }
    // Each item says its own thing: the empty date, project and tags fields are told apart.
    EXPECT_EQ(labels.size(), OutlineMetadataItemCount);
    EXPECT_EQ(placeholders.size(), OutlineMetadataItemCount);
    // The item's label must agree with the label of its date key, so that both routes to the due
    // field show the same word. Usage 0 is the label and usage 1 the text of the empty field.
    EXPECT_EQ(FieldLabelProvider::label(OutlineMetadataItem::Due, 0), VLMFieldLabelProvider::primaryLabelForDateKey(VLMTaskDateDue));
    EXPECT_EQ(FieldLabelProvider::label(OutlineMetadataItem::Due, 1), QStringLiteral("No Due Date"));
    EXPECT_EQ(FieldLabelProvider::label(OutlineMetadataItem::Planned, 0), QStringLiteral("Planned"));
}

TEST_F(DateTexts, ExportAndScriptTextsOfDates)
{
    // The headers end in a space because the date follows directly: "Due " and "Mon, Dec 14, 2026,
    // 5:00 PM" make the full text expected below.
    EXPECT_EQ(VLMTaskDateTexts::deferredUntilDateHeader(), QStringLiteral("Defer "));
    EXPECT_EQ(VLMTaskDateTexts::plannedDateHeader(), QStringLiteral("Planned "));
    EXPECT_EQ(VLMTaskDateTexts::dueDateHeader(), QStringLiteral("Due "));

    // Built in local time because these texts show the wall clock: 17:00 reads as 5:00 PM in
    // whatever zone the test runs.
    const QDateTime date(QDate(2026, 12, 14), QTime(17, 0), Qt::LocalTime);
    EXPECT_EQ(VLMTaskDateTexts::dueDateStringForDate(date), QStringLiteral("Due Mon, Dec 14, 2026, 5:00 PM"));
    EXPECT_EQ(VLMTaskDateTexts::deferredUntilDateStringForDate(date), QStringLiteral("Defer Mon, Dec 14, 2026, 5:00 PM"));
    EXPECT_EQ(VLMTaskDateTexts::plannedDateStringForDate(date.addDays(1)), QStringLiteral("Planned Tue, Dec 15, 2026, 5:00 PM"));
    // Without a date the whole text is empty; a header standing alone would look like a due date
    // that failed to print.
    EXPECT_TRUE(VLMTaskDateTexts::dueDateStringForDate(QDateTime()).isEmpty());

    // The text a script receives is the instant, and reads back through the XML reader and the date parser.
    const QDateTime instant(QDate(2026, 12, 25), QTime(16, 0), Qt::UTC);
    EXPECT_EQ(VLMTaskDateTexts::stringForDate(instant), QStringLiteral("2026-12-25T16:00:00.000Z"));
    // QDateTime compares instants, so the local date equals the one read back from the UTC text
    // although their time specs may differ. The text keeps milliseconds, so nothing is lost on the
    // way.
    EXPECT_EQ(VLXMLDateFromString(VLMTaskDateTexts::stringForDate(date)), date);
    EXPECT_EQ(VLRelativeDateParser::sharedParser().dateFromString(VLMTaskDateTexts::stringForDate(date)), date);
    EXPECT_TRUE(VLMTaskDateTexts::stringForDate(QDateTime()).isEmpty());
}

TEST_F(DateTexts, CountTextsAreEmptyForNone)
{
    // Zero and negative counts both give an empty text, so a caller can leave the part out by
    // testing for emptiness. One and twelve show that the wording does not change with the number.
    const struct {
        qint64 count;
        const char *available, *dueSoon, *overdue;
    } cases[] = {
        {0, "", "", ""}, {-1, "", "", ""}, {1, "1 available", "1 due soon", "1 overdue"}, {12, "12 available", "12 due soon", "12 overdue"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VLMTaskDateTexts::stringForAvailableActionCount(c.count), QString::fromUtf8(c.available)) << c.count;
        EXPECT_EQ(VLMTaskDateTexts::stringForDueSoonActionCount(c.count), QString::fromUtf8(c.dueSoon)) << c.count;
        EXPECT_EQ(VLMTaskDateTexts::stringForOverdueActionCount(c.count), QString::fromUtf8(c.overdue)) << c.count;
    }
}

TEST_F(DateTexts, EstimatesShowBrieflyAndReadBack)
{
    modeltest::Fixture f;
    VLMTask* task = nullptr;
    f.step([&] {
        task = f.inbox(QStringLiteral("Paint"));
        task->setEstimatedMinutes(90);
    });
    // The estimate is set in minutes but read through the time span key, which is the form the
    // formatters take.
    const QVariant estimate = task->valueForKey(VLMTaskEstimatedTimeSpan);
    const VLTimeSpanFormatter& brief = VLMTaskDateTexts::briefTimeSpanFormatter();
    EXPECT_EQ(brief.stringForObjectValue(estimate), QStringLiteral("1h 30m"));
    // isNull is stricter than isEmpty: an absent estimate gives a null string, not an empty one.
    EXPECT_TRUE(brief.stringForObjectValue(QVariant()).isNull());
    EXPECT_TRUE(VLMTaskDateTexts::verboseTimeSpanFormatter().usesVerboseFormat());
    EXPECT_FALSE(brief.usesVerboseFormat());
    EXPECT_NE(VLMTaskDateTexts::verboseTimeSpanFormatter().stringForObjectValue(estimate), brief.stringForObjectValue(estimate));

    QVariant typed;
    ASSERT_TRUE(brief.getObjectValue(&typed, QStringLiteral("2d")));
    // Values are in seconds and a day is a full 24 hours: "2d" is 2 * 86400 = 172800, not two
    // working days.
    EXPECT_DOUBLE_EQ(typed.toDouble(), 2 * 86400.0);
    // The formatter must read its own output: 90 minutes become "1h 30m" and come back as the same
    // span. ASSERT stops the test here on failure, since typed would otherwise be compared without
    // a fresh value.
    ASSERT_TRUE(brief.getObjectValue(&typed, brief.stringForObjectValue(estimate)));
    EXPECT_DOUBLE_EQ(typed.toDouble(), estimate.toDouble());
    EXPECT_FALSE(brief.getObjectValue(&typed, QStringLiteral("a while")));
}
