#pragma once
// The metadata items a row of actions can show, stored by raw value in
// perspective settings (so the values never change), with the model key each
// stands for and the key paths a row observes to keep the item current.

#include <QSet>
#include <QString>
#include <optional>

enum class OutlineMetadataItem : int {
    Project = 0,
    Flagged = 1,
    Tags = 2,
    EstimatedDuration = 3,
    Defer = 4,
    Due = 5,
    Completed = 6,
    Repeat = 7,
    Note = 8,
    Notifications = 9,
    Planned = 10,
};
inline constexpr int OutlineMetadataItemCount = 11;

// Every item, in raw-value order.
const std::vector<OutlineMetadataItem>& OutlineMetadataItemAllCases();
// The item of a raw value (as stored), or none.
std::optional<OutlineMetadataItem> OutlineMetadataItemFromRawValue(int raw);
QString OutlineMetadataItemModelKey(OutlineMetadataItem item);
// The item whose model key is `key` (the identifier of a field's view), or none.
std::optional<OutlineMetadataItem> OutlineMetadataItemFromModelKey(const QString& key);
// What a row observes for the item (none for the project item).
QSet<QString> OutlineMetadataItemObservedKeyPaths(OutlineMetadataItem item);
