#pragma once
// The values a tag collection and its chips share: what a chip shows (a tag,
// full or partial), the collection's style, where dragged or pasted tags go,
// and the delegate that supplies tags and changes them. Kept apart from
// TagCollectionView.h so that the chip (TagView.h) can name them without
// including the collection, which includes the chip.

#include "PlatformUI/Pasteboard.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

class VLMContext;

namespace velloc {

// One chip's value: a tag of the represented actions, partial when only some
// of them carry it. A full and a partial value of one tag are different chips.
struct Tag {
    VLMContext* modelObject = nullptr;
    bool partial = false;

    bool operator==(const Tag& other) const = default;
};

inline size_t qHash(const Tag& tag, size_t seed = 0) { return ::qHash(static_cast<const void*>(tag.modelObject), seed); }

enum class TagCollectionViewStyle : int {
    Inspector = 0,
    Fluid = 1,
    Columnar = 2,
};

// No value for an integer outside the three styles.
inline std::optional<TagCollectionViewStyle> tagCollectionViewStyleFromInt(int value)
{
    if (value < 0 || value > 2)
        return std::nullopt;
    return static_cast<TagCollectionViewStyle>(value);
}

// Immediately before or after a tag in every represented action's tag order.
struct TagInsertionLocation {
    enum class Side { Before, After };
    Side side = Side::After;
    Tag tag;

    bool operator==(const TagInsertionLocation& other) const = default;
};

// The pasteboard types of a tag: its hierarchical name, and the XML of the tag.
QString tagReferencePasteboardType();
QString tagXMLContentsPasteboardType();

// The source of a collection's tags and the performer of its tag operations
// (in the application always VLIMetadataTagCollectionView, its own delegate).
class TagCollectionViewDelegate {
public:
    virtual ~TagCollectionViewDelegate() = default;
    // The chips to show, in order (asked on every layout pass).
    virtual QList<Tag> displayedTags() = 0;
    virtual void removeTag(const Tag& tag) = 0;
    // Adds the tag of that hierarchical name; a name naming no tag adds nothing.
    virtual void addTagNamed(const QString& hierarchicalName) = 0;
    // One place earlier or later in every represented action.
    virtual void moveTagLeft(VLMContext* tag) { (void)tag; }
    virtual void moveTagRight(VLMContext* tag) { (void)tag; }
    // The pasteboard form of one tag; none when it cannot be made.
    virtual std::optional<platform::PasteboardItem> pasteboardItemForTag(VLMContext* tag) { (void)tag; return std::nullopt; }
    // Puts the tag's pasteboard item on the general pasteboard.
    virtual void copyTag(VLMContext* tag) { (void)tag; }
    // The tags a pasteboard names (existing tags only; never creates one).
    virtual std::vector<VLMContext*> tagsFromPasteboard(const platform::Pasteboard& pasteboard) { (void)pasteboard; return {}; }
    virtual void insertTags(const std::vector<VLMContext*>& tags, const TagInsertionLocation& location) { (void)tags; (void)location; }
    // The title of the menu item that removes the tag; none: the chip's generic title.
    virtual std::optional<QString> removeMenuItemTitleForTagNamed(const QString& hierarchicalName) { (void)hierarchicalName; return std::nullopt; }
};

} // namespace velloc
