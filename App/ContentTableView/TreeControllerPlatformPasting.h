#pragma once
// What the tree controllers leave to the application when they copy and
// paste: the foreign outliner pasteboard types it accepts and how an item of
// one becomes database objects, and writing nodes to a pasteboard.
//
// The foreign outliner formats are not public: an item of those types is
// refused with error 2127 ("Data conversion failed.") under the caller's
// title, never guessed at.

#include "Platform/Error.h"
#include "Platform/PasteboardItem.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class BKPasteboard;
class BKTreeController;
class BKTreeNode;
class VLMXMLDataStore;

namespace platform {
class KeyValueObservable;
}

namespace velloc {

// The code of the application's domain for pasteboard data that cannot be read.
inline constexpr int PasteboardDataConversionFailedError = 2127;

// The foreign outliner types, in the order of preference.
QStringList platformPasteboardTypes();

// The objects an item of one of platformPasteboardTypes() brings. Always
// fails for now (error 2127 with `errorTitle` as description, "Data
// conversion failed." as failure reason, and whatever `outError` held as the
// underlying error): their formats are not public.
std::optional<std::vector<platform::KeyValueObservable*>>
readPlatformPasteboardItem(const platform::PasteboardItem& item, const QString& type, VLMXMLDataStore* dataStore,
                           const QString& errorTitle, platform::Error* outError);

// Installs readPlatformPasteboardItem as the model's reader of foreign
// pasteboard types (once; the composition root and tests call it).
void installPlatformPasteboardReader();

// Writes the top nodes of `nodes` (descendants of other given nodes are
// left out), one item each, the first marked first, with the types of
// `types` the tree can write for them (empty: every writable type). When
// any item cannot be made, the error is logged and handed back and the
// pasteboard keeps what it had; else it is cleared and the items written.
bool copyNodesToPasteboard(BKTreeController& tree, const std::vector<BKTreeNode*>& nodes, BKPasteboard& pasteboard,
                           const QStringList& types, platform::Error* outError);

} // namespace velloc
