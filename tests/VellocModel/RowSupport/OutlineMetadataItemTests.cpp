// Outline metadata items: raw values, model keys both ways, observed key paths.
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Notes/VLMNoteText.h"
#include "VellocModel/RowSupport/VLMOutlineMetadataItem.h"

#include <gtest/gtest.h>

namespace {

TEST(OutlineMetadataItem, RawValuesAndModelKeysGoBothWays)
{
    struct Case {
        int raw;
        QString key;
    };
    // Stored by raw value in perspectives: these must never change.
    const Case cases[] = {
        {0, VLMTaskAssignedProjectTask}, {1, VLMTaskFlagged},       {2, VLMTaskOrderedTags},
        {3, VLMTaskEstimatedTimeSpan},   {4, VLMTaskDateToStart},   {5, VLMTaskDateDue},
        {6, VLMTaskDateCompleted},       {7, VLMTaskRepeats}, {8, VLMNamedObjectNoteXMLElement},
        {9, VLMTaskAlarms},              {10, VLMTaskDatePlanned},
    };
    // ASSERT, because the loop below uses each raw value as an index into this list; a shorter
    // list would be read past its end.
    ASSERT_EQ(OutlineMetadataItemAllCases().size(), std::size(cases));
    QSet<QString> keys;
    for (const Case& k : cases) {
        const std::optional<OutlineMetadataItem> item = OutlineMetadataItemFromRawValue(k.raw);
        // Stops the test before the empty optional is dereferenced on the next line.
        ASSERT_TRUE(item.has_value()) << k.raw;
        EXPECT_EQ(static_cast<int>(*item), k.raw);
        // An item's place in the list equals its raw value, so new items can join at the end but
        // not in between.
        EXPECT_EQ(OutlineMetadataItemAllCases()[size_t(k.raw)], *item);
        EXPECT_EQ(OutlineMetadataItemModelKey(*item), k.key) << k.raw;
        // Compares two optionals, so a key that is not recognised fails here without being
        // dereferenced.
        EXPECT_EQ(OutlineMetadataItemFromModelKey(k.key), item) << k.raw;
        keys.insert(k.key);
    }
    EXPECT_EQ(keys.size(), qsizetype(std::size(cases))) << "every item has its own key";
    // -1 and 11 lie directly outside the valid range 0 to 10.
    for (const int raw : {-1, 11, 99})
        EXPECT_FALSE(OutlineMetadataItemFromRawValue(raw).has_value()) << raw;
    // An effective date is observed for its item but does not name it: VLMTaskDateDue leads to
    // Due, VLMTaskEffectiveDateDue to nothing.
    for (const QString& key : {QString(), QStringLiteral("name"), VLMTaskEffectiveDateDue})
        EXPECT_FALSE(OutlineMetadataItemFromModelKey(key).has_value()) << key.toStdString();
}

TEST(OutlineMetadataItem, ObservedKeyPaths)
{
    using I = OutlineMetadataItem;
    // The project item has a model key but observes nothing, which is why the loop at the end
    // leaves it out.
    EXPECT_TRUE(OutlineMetadataItemObservedKeyPaths(I::Project).isEmpty());
    EXPECT_EQ(OutlineMetadataItemObservedKeyPaths(I::Flagged), QSet<QString>{VLMTaskFlagged});
    // Both keys are needed: the effective date can change through a container while the action's
    // own date stays the same.
    EXPECT_EQ(OutlineMetadataItemObservedKeyPaths(I::Due), (QSet<QString>{VLMTaskDateDue, VLMTaskEffectiveDateDue}));
    EXPECT_EQ(OutlineMetadataItemObservedKeyPaths(I::Defer), (QSet<QString>{VLMTaskDateToStart, VLMTaskEffectiveDateToStart}));
    EXPECT_EQ(OutlineMetadataItemObservedKeyPaths(I::Planned), (QSet<QString>{VLMTaskDatePlanned, VLMTaskEffectiveDatePlanned}));
    // The size catches a key path added or dropped; the estimate is named because it is easily
    // overlooked among the dates.
    EXPECT_EQ(OutlineMetadataItemObservedKeyPaths(I::Notifications).size(), 9);
    EXPECT_TRUE(OutlineMetadataItemObservedKeyPaths(I::Notifications).contains(VLMTaskEstimatedMinutes));
    EXPECT_EQ(OutlineMetadataItemObservedKeyPaths(I::Repeat).size(), 4);
    // Every item but the project observes its own key.
    for (I item : OutlineMetadataItemAllCases()) {
        if (item != I::Project) {
            EXPECT_TRUE(OutlineMetadataItemObservedKeyPaths(item).contains(OutlineMetadataItemModelKey(item))) << int(item);
        }
    }
}

} // namespace
