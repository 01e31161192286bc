#pragma once
// Copied database objects as data of our own pasteboard items type
// (VLMPasteboardTypes::itemsType()), and their insertion into a database.
//
// Three steps, each usable on its own:
// - capture: objects of a database → a VLMPastedItems value (actions,
//   projects, folders and tags, each with everything it contains: children,
//   a project's information, the styled note, dates, flag, estimate,
//   repetition, alarms, tag links, attachments with their bytes up to a cap);
// - encode / decode: that value ⇄ an XML document (format in DESIGN.md,
//   "Pasteboard"). Decoding treats the bytes as hostile: a size cap before
//   anything is parsed, no document type (a DTD is refused, so no entity is
//   ever expanded), caps on nesting, on counts and on every value, every
//   value typed by the model's attribute table (an unknown key, a wrong type
//   or a value the model would refuse fails the whole document);
// - insert: the value → new objects in an editing context at a target, with
//   fresh identifiers, references among the pasted objects remapped, tags
//   resolved (see insert()), and kinds converted to what the target holds.
//   Everything is checked before the first change, so a refused insertion
//   changes nothing. The caller brackets the insertion as one undo step.
//
// VLMTaskPaperReader (plain text) produces the same value.

#include "Platform/Error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

class TDOObject;
class VLMEditingContext;

enum VLMPasteboardErrorCode : int {
    VLMErrorPasteboardDataRefused = 130,      // the data is not a document we read, or is beyond the limits
    VLMErrorPasteboardInsertionRefused = 131, // the items cannot go where they were asked to go
    VLMErrorPasteboardNothingToCopy = 132,    // nothing of what was given can be copied
};

// Caps on what one pasteboard document may hold, far beyond a real copy.
struct VLMPasteboardLimits {
    qint64 maximumSize = qint64(64) << 20;            // the document's bytes (text: UTF-16 units)
    int maximumDepth = 64;                            // levels of items below the top
    qint64 maximumItemCount = 100000;                 // actions, projects, folders and tags
    qint64 maximumValueLength = qint64(4) << 20;      // one string value, UTF-16 units
    qint64 maximumAttachmentBytes = qint64(16) << 20; // all attachments' bytes together
    qint64 maximumTagReferences = 10000;
    qint64 maximumAlarmsPerItem = 100;
    qint64 maximumAttachmentsPerItem = 1000;
};

enum class VLMPastedItemKind { Action, Project, Folder, Tag };

// A tag an action carries: its identifier in the source database and the
// names from the top-level tag down to it.
struct VLMPastedTagReference {
    QString identifier;
    QStringList namePath;
    bool operator==(const VLMPastedTagReference&) const = default;
};

// Stored values by attribute name, of the entity the item becomes (the
// transaction format's types: QString, bool, qint64, double, UTC QDateTime).
// References are never among them; the structure carries them.
using VLMPastedValues = std::vector<std::pair<QString, QVariant>>;

struct VLMPastedAttachment {
    QString identifier;   // in the source; a styled note's attachment runs name it
    VLMPastedValues values; // name, size…; no data identifier
    std::optional<QByteArray> data; // none: the bytes were left out (beyond the cap, or unreadable)
};

struct VLMPastedItem {
    VLMPastedItemKind kind = VLMPastedItemKind::Action;
    QString identifier;          // in the source; may be empty (from text)
    VLMPastedValues values;      // the action's (a project's root action's), folder's or tag's
    VLMPastedValues projectValues; // a project's information (status, type, review dates…)
    std::vector<int> tags;       // indexes into VLMPastedItems::tags, in the action's order
    std::vector<VLMPastedValues> alarms;
    std::vector<VLMPastedAttachment> attachments;
    std::vector<VLMPastedItem> children; // an action's actions, a folder's folders and projects, a tag's tags

    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value);
};

struct VLMPastedItems {
    // The source database (its root transaction identifier); empty from text.
    QString databaseIdentifier;
    std::vector<VLMPastedTagReference> tags;
    std::vector<VLMPastedItem> items;

    bool isEmpty() const { return items.empty(); }
    qint64 itemCount() const; // every item at every level
};

// Where pasted items go.
struct VLMPasteboardInsertionTarget {
    enum class Kind {
        Inbox,  // actions at the top of the inbox
        Action, // children of an action or project (`container`: the action, or a project's information)
        Folder, // folders and projects in a folder (`container`; none: the top of the library)
        Tag,    // tags in a tag (`container`; none: the top level); actions pasted here go to the inbox carrying the tag
    };
    Kind kind = Kind::Inbox;
    TDOObject* container = nullptr;
    // The child of the container to insert before; none: after the last child.
    TDOObject* before = nullptr;
};

class VLMPasteboardItems {
public:
    // Actions, projects (root action or information), folders and tags of one
    // database, each with everything it contains; an object inside another
    // given one is left out (it comes along with it). Attachments' bytes are
    // read from the objects' store up to the cap; beyond it they are left out
    // (the attachment comes without its file). Fails with
    // VLMErrorPasteboardNothingToCopy when nothing given can be copied.
    static std::optional<VLMPastedItems> capture(const std::vector<TDOObject*>& objects, platform::Error* outError = nullptr,
                                                 const VLMPasteboardLimits& limits = {});

    static QByteArray encode(const VLMPastedItems& items);
    // Objects straight to bytes (capture, then encode).
    static std::optional<QByteArray> encodeObjects(const std::vector<TDOObject*>& objects, platform::Error* outError = nullptr,
                                                   const VLMPasteboardLimits& limits = {});

    // Any bytes are safe input; anything not read in full fails with
    // VLMErrorPasteboardDataRefused saying why.
    static std::optional<VLMPastedItems> decode(const QByteArray& data, platform::Error* outError = nullptr,
                                                const VLMPasteboardLimits& limits = {});

    // Inserts the items at `target` and answers the new top-level objects in
    // order (an action or action group as its VLMTask, a project as its
    // VLMProjectInfo, a folder, a tag).
    //
    // Every object gets a fresh identifier. Tags: in the database the items
    // came from, a tag is the one with its identifier while it lives; else
    // (or in another database) the tag at its name path; a tag found by
    // neither is made at that path. A reference without identifier and of one
    // name (from text) is the top-level tag of that name, else the first tag
    // in outline order whose name, or whose name made safe as TaskPaper
    // writes it, is that name, else a new top-level tag. Kinds follow the target: among actions
    // (Action, Inbox) a project becomes an action group (its information is
    // left behind); among folders an action or group becomes a project; a
    // folder cannot go among actions nor a tag outside tags, and actions,
    // projects and folders cannot go among tags except that actions are put
    // in the inbox carrying that tag — such items fail the whole insertion
    // with VLMErrorPasteboardInsertionRefused, nothing changed. With
    // `discardStyles` notes come as plain text. Attachments without their
    // bytes are left out (a note run naming one shows nothing).
    static std::optional<std::vector<TDOObject*>> insert(const VLMPastedItems& items, VLMEditingContext* context,
                                                         const VLMPasteboardInsertionTarget& target, bool discardStyles,
                                                         platform::Error* outError = nullptr);

    // Whether `insert` would accept the items there (kinds only; nothing changes).
    static bool canInsert(const VLMPastedItems& items, const VLMPasteboardInsertionTarget& target,
                          platform::Error* outError = nullptr);
};

// A tag's name as TaskPaper text carries it (the writer writes it, pasted
// text is matched against it): runs of characters other than letters, digits,
// "_", "-" and "." become one "-", dashes at either end go.
QString VLMTaskPaperTagName(const QString& name);
