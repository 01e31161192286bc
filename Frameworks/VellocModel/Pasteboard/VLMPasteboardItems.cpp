// Capturing database objects as pasted items and inserting pasted items (see the header).
#include "VellocModel/Pasteboard/VLMPasteboardItems.h"
#include "VellocModel/Pasteboard/VLMPasteboardItemsPrivate.h"

#include "Platform/UndoManager.h"
#include "VellocModel/TesselDataObjects/TDOEntity.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Notes/VLMNoteAttachmentRemapping.h"
#include "VellocModel/Notes/VLMNoteText.h"
#include "VellocModel/Notes/VLMNoteXML.h"
#include "VellocModel/Objects/VLMAlarm.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMRepetitionRule.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/VLMTr.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

// ---- shared checks ----

namespace vlm_pasteboard {

// Copies live database objects into a plain tree of values and builds new objects from such a tree
// at a chosen place. Capture walks down from the topmost selected objects, holding tags as
// references and files as bytes, and keeps running totals against the limits. Insertion first
// checks the target and the kinds, then Inserter makes the objects, and places them after the last
// one has been made, so that a failure can be undone by deleting what was made. The value checks
// at the top share isCarriedAttribute with the capture, so both agree on which attributes travel.
const TDOEntity* entityForKind(VLMPastedItemKind kind)
{
    switch (kind) {
    case VLMPastedItemKind::Action:
    case VLMPastedItemKind::Project: return VLMModel().entityNamed(VLMTaskEntityName);
    case VLMPastedItemKind::Folder: return VLMModel().entityNamed(VLMFolderEntityName);
    case VLMPastedItemKind::Tag: return VLMModel().entityNamed(VLMContextEntityName);
    }
    return nullptr;
}

const TDOEntity* projectInfoEntity() { return VLMModel().entityNamed(VLMProjectInfoEntityName); }
const TDOEntity* alarmEntity() { return VLMModel().entityNamed(VLMAlarmEntityName); }
const TDOEntity* attachmentEntity() { return VLMModel().entityNamed(VLMAttachmentEntityName); }

// Decides which attributes travel with a copied object. carriedValues uses it when copying and
// checkValue when judging a key, so leaving an attribute out here also makes its key a refused one
// there.
bool isCarriedAttribute(const TDOEntity* entity, const TDOAttribute& a)
{
    // A reference points at an object of the source database. The links that matter travel in
    // other forms: children by nesting, tags by index, attachments inside their owner.
    if (a.type == TDOAttributeType::Reference || a.type == TDOAttributeType::PropertyList)
        return false;
    // A pasted object does not take over the dates of the one it was copied from.
    if (a.index == VLMObject::DateAddedIndex || a.index == VLMObject::DateModifiedIndex)
        return false;
    // Rank and inbox membership describe the old place; make and place set them for the new one.
    if (a.name == VLMNamedObjectRank || a.name == VLMTaskInInbox)
        return false;
    // An attachment is its name and its bytes; the file's storage is the target's.
    if (entity == attachmentEntity())
        return a.index == VLMAttachment::NameIndex;
    return true;
}

// Judges a single value by the attribute its key names. A null entity, an unknown key and an
// attribute that does not travel end in the same refusal. Each failure writes to why without
// testing it, so the caller must pass a string.
bool checkValue(const TDOEntity* entity, const QString& key, const QVariant& value, const VLMPasteboardLimits& limits,
                QString* why)
{
    const int index = entity ? entity->indexOfAttribute(key) : -1;
    if (index < 0 || !isCarriedAttribute(entity, entity->attribute(index))) {
        *why = VLMTr::tr("The copied items give a value “%1” that does not belong to such an item.").arg(key);
        return false;
    }
    const TDOAttribute& a = entity->attribute(index);
    // The stored type is compared, not what the value could be converted to: the string "1" is
    // refused for an integer. Both integer widths pass, while infinity and NaN are refused for a
    // double.
    const int type = value.metaType().id();
    bool ok = false;
    switch (a.type) {
    case TDOAttributeType::String:
        ok = type == QMetaType::QString && value.toString().size() <= limits.maximumValueLength;
        break;
    case TDOAttributeType::Boolean: ok = type == QMetaType::Bool; break;
    case TDOAttributeType::Integer: ok = type == QMetaType::LongLong || type == QMetaType::Int; break;
    case TDOAttributeType::Double: ok = type == QMetaType::Double && std::isfinite(value.toDouble()); break;
    case TDOAttributeType::Date: {
        // Years 1 to 9999 pass. A value of another type may convert to a valid date here, but the
        // type test still refuses it.
        const QDateTime date = value.toDateTime();
        ok = type == QMetaType::QDateTime && date.isValid() && date.date().year() >= 1 && date.date().year() <= 9999;
        break;
    }
    default: break;
    }
    if (!ok) {
        *why = VLMTr::tr("The value “%1” of the copied items is not of the kind Velloc stores there.").arg(key);
        return false;
    }
    // The checks the model makes on edits, made here so that nothing is inserted before one fails.
    if (key == VLMNamedObjectStyledNote) {
        // The parsed note is thrown away; only whether it can be read counts here.
        VLMNamedObjectNoteTextStorage styled;
        if (!VLMNoteXMLRead(value.toString(), &styled)) {
            *why = VLMTr::tr("The styled note of a copied item cannot be read.");
            return false;
        }
    }
    if (entity == attachmentEntity() && index == VLMAttachment::NameIndex && !VLMAttachment::isSafeFileName(value.toString())) {
        *why = VLMTr::tr("An attachment of the copied items has a name that is not safe for a file.");
        return false;
    }
    if (entity == VLMModel().entityNamed(VLMContextEntityName)) {
        // Both ends of each range are allowed: a latitude of 90 passes and 90.5 does not, and the
        // radius runs from 0.1 to 10.0. For a text attribute d means nothing, but the index tests
        // keep it out of the result.
        const double d = value.toDouble();
        if ((index == VLMContext::LatitudeIndex && std::abs(d) > 90) || (index == VLMContext::LongitudeIndex && std::abs(d) > 180)
            || (index == VLMContext::RadiusIndex && (d < 0.1 || d > 10.0))) {
            *why = VLMTr::tr("The location of a copied tag is out of range.");
            return false;
        }
    }
    if (key == VLMStatusKey) {
        const QString s = value.toString();
        if (s != VLMStatusActive && s != VLMStatusInactive && s != VLMStatusDone && s != VLMStatusDropped) {
            *why = VLMTr::tr("A copied item has a status Velloc does not know.");
            return false;
        }
    }
    return true;
}

// A repetition is spread over several values that make sense only together, so it is checked on
// the whole item and not key by key. Without a rule the other repetition values are not looked at.
bool checkItemValues(const VLMPastedItem& item, QString* why)
{
    const QVariant rule = item.value(VLMTaskRepetitionRule);
    if (!rule.isValid())
        return true;
    platform::Error error;
    const QVariant schedule = item.value(VLMTaskRepetitionScheduleType);
    // The rule is built only to see whether it can be. Missing companions read as their empty
    // forms: schedule type 0, no anchor key, no catching up.
    if (!VLMRepetitionRule::initWithRepetitionRuleString(rule.toString(), int(schedule.toLongLong()),
                                                         item.value(VLMTaskRepetitionAnchorDateKey).toString(), QDateTime(),
                                                         item.value(VLMTaskCatchUpAutomatically).toBool(), true, &error)) {
        *why = VLMTr::tr("The repetition of a copied item cannot be read: %1").arg(error.localizedDescription());
        return false;
    }
    return true;
}

// For faults in the copied data itself; refusedInsertionError is for data that does not suit the
// chosen place. The two carry different codes, so a caller can tell them apart.
platform::Error refusedDataError(const QString& reason)
{
    return platform::Error::make(VLMErrorDomain, VLMErrorPasteboardDataRefused, VLMTr::tr("The items cannot be pasted."))
        .withUserInfoValue(platform::LocalizedFailureReasonErrorKey, reason);
}

platform::Error refusedInsertionError(const QString& reason)
{
    return platform::Error::make(VLMErrorDomain, VLMErrorPasteboardInsertionRefused, VLMTr::tr("The items cannot be pasted there."))
        .withUserInfoValue(platform::LocalizedFailureReasonErrorKey, reason);
}


} // namespace vlm_pasteboard

using namespace vlm_pasteboard;

// The search is linear and the first match wins. A missing key gives an invalid QVariant, which
// checkItemValues relies on to tell that there is no rule.
QVariant VLMPastedItem::value(const QString& key) const
{
    for (const auto& [k, v] : values)
        if (k == key)
            return v;
    return {};
}

// Replaces in place, so the order of the values stays as it was and a key set twice through here
// appears once.
void VLMPastedItem::setValue(const QString& key, const QVariant& value)
{
    for (auto& [k, v] : values) {
        if (k == key) {
            v = value;
            return;
        }
    }
    values.emplace_back(key, value);
}

// Counts the nested items too, but not attachments, alarms or tag references. A project with two
// actions, one of which holds a third, gives 1 + 1 + (1 + 1) = 4.
qint64 VLMPastedItems::itemCount() const
{
    // The lambda calls itself through the std::function, which is why it is captured by reference.
    std::function<qint64(const VLMPastedItem&)> count = [&](const VLMPastedItem& item) {
        qint64 n = 1;
        for (const VLMPastedItem& child : item.children)
            n += count(child);
        return n;
    };
    qint64 n = 0;
    for (const VLMPastedItem& item : items)
        n += count(item);
    return n;
}

// ---- capture ----

namespace {

// Accepts null, so callers can pass the result of a lookup or a failed cast straight in.
bool isLive(const TDOObject* o) { return o && !o->hasBeenDeletedOrInvalidated(); }

// Attributes without a stored value are left out, not written as empty, so pasting does not touch
// them on the new object. The values come in the order of the entity's attributes.
VLMPastedValues carriedValues(const TDOObject* o)
{
    VLMPastedValues values;
    const TDOEntity* entity = o->entity();
    for (const TDOAttribute& a : entity->attributes())
        if (isCarriedAttribute(entity, a) && o->hasStoredValue(a.index))
            values.emplace_back(a.name, o->storedValue(a.index));
    return values;
}

// What the object stands in, up to the top: a parent action, a project's folder, a parent folder or tag.
TDOObject* containerOf(const TDOObject* o)
{
    // The steps go from root action to folder without stopping at the project information. This
    // matches the set in capture, which holds root actions, so a selected project or folder is
    // found on the way up.
    if (const auto* task = dynamic_cast<const VLMTask*>(o)) {
        if (task->parent())
            return task->parent();
        if (const VLMProjectInfo* info = task->projectInfo())
            return info->folder();
        return nullptr;
    }
    if (const auto* folder = dynamic_cast<const VLMFolder*>(o))
        return folder->parent();
    if (const auto* tag = dynamic_cast<const VLMContext*>(o))
        return tag->parent();
    return nullptr;
}

// Holds the state of one copy. The item count, the attachment bytes and the tag table run over the
// whole selection, so the limits apply to the sum of the top-level objects and not to each one
// alone.
class Capture {
public:
    explicit Capture(const VLMPasteboardLimits& limits) : limits_(limits) {}

    // The item joins the list only once its whole subtree has been captured. After a failure the
    // caller drops the Capture, so tags or counts already added do no harm.
    bool add(TDOObject* object, platform::Error* outError)
    {
        VLMPastedItem item;
        if (!captureObject(object, item, 0, outError))
            return false;
        items_.items.push_back(std::move(item));
        return true;
    }

    VLMPastedItems take() { return std::move(items_); }
    VLMPastedItems& items() { return items_; }

private:
    // Records the error and hands back the failure result, so a caller can return it directly.
    bool tooMuch(platform::Error* outError, const QString& why)
    {
        return platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorPasteboardDataRefused,
                                                                  VLMTr::tr("The items cannot be copied."))
                                                .withUserInfoValue(platform::LocalizedFailureReasonErrorKey, why));
    }

    // Gives the tag's index in the shared list and adds an entry the first time the tag is met.
    // Two actions with the same tag therefore hold the same number.
    int tagReference(VLMContext* tag)
    {
        if (const auto it = tagIndexes_.constFind(tag); it != tagIndexes_.constEnd())
            return *it;
        VLMPastedTagReference reference;
        reference.identifier = tag->persistentIdentifier();
        // Walking upwards and prepending gives the path from the top down: "Phone" inside "Work"
        // becomes "Work", "Phone". Pasting into another database finds or rebuilds the tag by this
        // path.
        for (const VLMContext* t = tag; t; t = t->parent())
            reference.namePath.prepend(t->name());
        items_.tags.push_back(std::move(reference));
        const int index = int(items_.tags.size()) - 1;
        tagIndexes_.insert(tag, index);
        return index;
    }

    void captureAttachments(const TDOObject* owner, VLMPastedItem& item)
    {
        std::vector<TDOObject*> attachments;
        for (TDOObject* a : owner->objectsReferencing(attachmentEntity(), VLMAttachment::OwnerIndex))
            if (isLive(a))
                attachments.push_back(a);
        // Sorting by identifier makes the result independent of the order in which the references
        // are returned.
        std::sort(attachments.begin(), attachments.end(),
                  [](const TDOObject* a, const TDOObject* b) { return a->persistentIdentifier() < b->persistentIdentifier(); });
        for (TDOObject* o : attachments) {
            auto* attachment = static_cast<VLMAttachment*>(o);
            VLMPastedAttachment pasted;
            pasted.identifier = attachment->persistentIdentifier();
            pasted.values = carriedValues(attachment);
            // Files beyond the cap stay behind; the attachment is then left out when pasted.
            if (attachmentBytes_ + attachment->fileSize() <= limits_.maximumAttachmentBytes) {
                // The recorded size was tested first, which spares reading a file that is too
                // large; the bytes actually read are tested again. With a cap of 10 and 7 used, a
                // file of 4 is left behind, yet a later one of 3 still fits. A file that cannot be
                // read is treated the same way and does not fail the copy.
                if (std::optional<QByteArray> data = attachment->contents(nullptr);
                    data && attachmentBytes_ + data->size() <= limits_.maximumAttachmentBytes) {
                    attachmentBytes_ += data->size();
                    pasted.data = std::move(*data);
                }
            }
            item.attachments.push_back(std::move(pasted));
        }
    }

    // Fills the item from the object and then goes down into its children, depth first. A false
    // result has already set outError and is passed up unchanged through the levels.
    bool captureObject(TDOObject* object, VLMPastedItem& item, int depth, platform::Error* outError)
    {
        // Top-level objects have depth 0, so a maximum depth of 2 allows three levels.
        if (depth > limits_.maximumDepth)
            return tooMuch(outError, VLMTr::tr("The items are nested too deeply to be copied."));
        // Counted before the work is done, so a huge selection stops at the first item over the
        // limit. A selection of exactly the maximum passes.
        if (++count_ > limits_.maximumItemCount)
            return tooMuch(outError, VLMTr::tr("There are too many items to copy at once."));
        item.identifier = object->persistentIdentifier();
        item.values = carriedValues(object);
        // What could not be pasted back is not copied: the person hears it now, not at the paste.
        for (const auto& [key, value] : item.values)
            if (value.metaType().id() == QMetaType::QString && value.toString().size() > limits_.maximumValueLength)
                return tooMuch(outError, VLMTr::tr("An item has a name or note too long to copy."));
        // The object's own files draw on the byte budget before those of its children, since the
        // children are captured further down.
        captureAttachments(object, item);
        // A child that is gone is left out; a child that cannot be copied fails the copy.
        const auto captureChild = [&](TDOObject* child) {
            // Returning true here means carry on, not that something was added.
            if (!isLive(child))
                return true;
            VLMPastedItem pasted;
            if (!captureObject(child, pasted, depth + 1, outError))
                return false;
            item.children.push_back(std::move(pasted));
            return true;
        };
        if (auto* task = dynamic_cast<VLMTask*>(object)) {
            // A project is an action with project information. The values of the information are
            // kept apart because pasting must write them to a separate object, or drop them when
            // the project turns into an action.
            if (VLMProjectInfo* info = task->projectInfo()) {
                item.kind = VLMPastedItemKind::Project;
                item.projectValues = carriedValues(info);
            } else {
                item.kind = VLMPastedItemKind::Action;
            }
            // The order of the tags on the action is kept, as the indexes are added in that order.
            for (VLMContext* tag : task->orderedTags())
                if (isLive(tag))
                    item.tags.push_back(tagReference(tag));
            for (VLMAlarm* alarm : task->alarms())
                if (isLive(alarm))
                    item.alarms.push_back(carriedValues(alarm));
            for (VLMTask* child : task->children()) {
                if (!captureChild(child))
                    return false;
            }
        } else if (auto* folder = dynamic_cast<VLMFolder*>(object)) {
            item.kind = VLMPastedItemKind::Folder;
            // The sections mix folders with project information objects. The latter are swapped
            // for their root actions, because the branch above recognises a project by its action.
            for (TDOObject* section : VLMFolderChildSections(static_cast<VLMEditingContext*>(folder->editingContext()), folder)) {
                TDOObject* child = section;
                if (auto* info = dynamic_cast<VLMProjectInfo*>(section))
                    child = info->task();
                if (!captureChild(child))
                    return false;
            }
        } else if (auto* tag = dynamic_cast<VLMContext*>(object)) {
            item.kind = VLMPastedItemKind::Tag;
            // Copying a tag takes its child tags along, but not the actions that carry it.
            for (VLMContext* child : tag->childTags()) {
                if (!captureChild(child))
                    return false;
            }
        }
        return true;
    }

    VLMPasteboardLimits limits_;
    VLMPastedItems items_;
    QHash<VLMContext*, int> tagIndexes_;
    qint64 count_ = 0;
    qint64 attachmentBytes_ = 0;
};

} // namespace

// Works in three steps: reduce the selection to distinct copyable objects, drop those that lie
// inside another selected one, then capture the rest in the order given. A failure in one object
// fails the whole copy.
std::optional<VLMPastedItems> VLMPasteboardItems::capture(const std::vector<TDOObject*>& objects, platform::Error* outError,
                                                          const VLMPasteboardLimits& limits)
{
    // Projects by their root action; only what can be copied, each once.
    std::vector<TDOObject*> given;
    // The set answers whether an object was selected; the vector beside it keeps the order.
    QSet<TDOObject*> seen;
    for (TDOObject* o : objects) {
        if (auto* info = dynamic_cast<VLMProjectInfo*>(o))
            o = info->task();
        // Also catches a null object, including a project information without an action. A project
        // selected both by its information and by its root action counts once, because the swap
        // comes first.
        if (!isLive(o) || seen.contains(o))
            continue;
        // Objects of other classes are skipped without an error; one is reported only if nothing
        // is left at the end.
        if (!dynamic_cast<VLMTask*>(o) && !dynamic_cast<VLMFolder*>(o) && !dynamic_cast<VLMContext*>(o))
            continue;
        seen.insert(o);
        given.push_back(o);
    }
    // An object inside another given one comes along with it.
    std::vector<TDOObject*> tops;
    for (TDOObject* o : given) {
        bool inside = false;
        // Climbs until a selected container is found or the top is reached. With an action, its
        // project's folder and nothing else selected, the climb goes from the action to the root
        // action to the folder, finds the folder in the set and drops the action. Without this the
        // action would be pasted twice.
        for (TDOObject* c = containerOf(o); c && !inside; c = containerOf(c))
            inside = seen.contains(c);
        if (!inside)
            tops.push_back(o);
    }
    if (tops.empty()) {
        platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorPasteboardNothingToCopy,
                                                           VLMTr::tr("There is nothing to copy.")));
        return std::nullopt;
    }

    Capture capture(limits);
    // Pasting compares this identifier with that of the target's store to decide whether tags may
    // be looked up by identifier. Without a store it stays empty and tags are found by name.
    if (const VLMXMLDataStore* store = VLMXMLDataStore::dataStoreForManagedObject(tops.front()))
        capture.items().databaseIdentifier = store->rootTransactionIdentifier();
    for (TDOObject* o : tops)
        if (!capture.add(o, outError))
            return std::nullopt;
    return capture.take();
}

// The size can be judged only after encoding, so this limit comes on top of those applied during
// the capture.
std::optional<QByteArray> VLMPasteboardItems::encodeObjects(const std::vector<TDOObject*>& objects, platform::Error* outError,
                                                            const VLMPasteboardLimits& limits)
{
    std::optional<VLMPastedItems> items = capture(objects, outError, limits);
    if (!items)
        return std::nullopt;
    QByteArray data = encode(*items);
    if (data.size() > limits.maximumSize) {
        // It could not be pasted back.
        platform::setError(outError, platform::Error::make(VLMErrorDomain, VLMErrorPasteboardDataRefused,
                                                           VLMTr::tr("The items cannot be copied."))
                                         .withUserInfoValue(platform::LocalizedFailureReasonErrorKey,
                                                            VLMTr::tr("The items are too large to copy at once.")));
        return std::nullopt;
    }
    return data;
}

// ---- insertion ----

namespace {

// The kind an item takes at the target's level.
std::optional<VLMPastedItemKind> kindAtTarget(VLMPastedItemKind kind, VLMPasteboardInsertionTarget::Kind target)
{
    using T = VLMPasteboardInsertionTarget::Kind;
    // An empty result means the target refuses the kind. Among actions and in the inbox a project
    // becomes an action; in a folder an action becomes a project; at a tag an action stays one and
    // place sends it to the inbox. A project is refused at a tag.
    switch (target) {
    case T::Inbox:
    case T::Action:
        if (kind == VLMPastedItemKind::Action || kind == VLMPastedItemKind::Project)
            return VLMPastedItemKind::Action;
        return std::nullopt;
    case T::Folder:
        if (kind == VLMPastedItemKind::Action || kind == VLMPastedItemKind::Project)
            return VLMPastedItemKind::Project;
        if (kind == VLMPastedItemKind::Folder)
            return kind;
        return std::nullopt;
    case T::Tag:
        if (kind == VLMPastedItemKind::Tag || kind == VLMPastedItemKind::Action)
            return kind;
        return std::nullopt;
    }
    return std::nullopt;
}

// Expects a pair that kindAtTarget has refused. By the time the tag target is tested, tags have
// been handled, so a folder or a project is left. The last sentence is a fallback for a pair added
// later.
QString refusalReason(VLMPastedItemKind kind, VLMPasteboardInsertionTarget::Kind target)
{
    using T = VLMPasteboardInsertionTarget::Kind;
    if (kind == VLMPastedItemKind::Folder && (target == T::Action || target == T::Inbox))
        return VLMTr::tr("A folder cannot be put inside a project, an action or the inbox.");
    if (kind == VLMPastedItemKind::Tag)
        return VLMTr::tr("A tag can only be put among tags.");
    if (target == T::Tag)
        return kind == VLMPastedItemKind::Folder ? VLMTr::tr("A folder cannot be put among tags.")
                                                 : VLMTr::tr("A project cannot be put among tags.");
    return VLMTr::tr("These items cannot be put there.");
}

// Carries out one paste: make builds each subtree, place then links the top-level objects into the
// target. It keeps a reference to the items, so they must outlive it, and it is meant for a single
// run.
class Inserter {
public:
    Inserter(const VLMPastedItems& items, VLMEditingContext* context, const VLMPasteboardInsertionTarget& target,
             bool discardStyles)
        : items_(items), context_(context), target_(target), discardStyles_(discardStyles)
    {
        // An empty identifier does not count as a match. Only when this is true are tag
        // identifiers from the copy looked up; in another database the same identifier need not
        // mean the same tag.
        const VLMXMLDataStore* store = VLMXMLDataStore::dataStoreForEditingContext(context);
        sameDatabase_ = store && !items.databaseIdentifier.isEmpty()
                     && store->rootTransactionIdentifier() == items.databaseIdentifier;
    }

    std::optional<std::vector<TDOObject*>> run(platform::Error* outError)
    {
        std::vector<TDOObject*> tops;
        std::vector<VLMPastedItemKind> kinds;
        for (const VLMPastedItem& item : items_.items) {
            // Dereferenced without a test: canInsert must have accepted the items first, as insert
            // makes sure.
            const VLMPastedItemKind kind = *kindAtTarget(item.kind, target_.kind);
            TDOObject* made = make(item, kind, outError);
            if (!made) {
                rollBack();
                return std::nullopt;
            }
            tops.push_back(made);
            kinds.push_back(kind);
        }
        // Runs once the last item has been made, so a failed item leaves the target's existing
        // siblings untouched. The tops must still be root actions here; the swap to project
        // information comes after.
        place(tops, kinds);
        // Projects are answered by their information, as the project trees show them.
        for (TDOObject*& o : tops)
            if (auto* task = dynamic_cast<VLMTask*>(o); task && task->projectInfo())
                o = task->projectInfo();
        return tops;
    }

private:
    // The cast is not checked at run time, so the entity name must belong to T.
    template <typename T>
    T* insertNew(const QString& entityName, const QString& identifier = {})
    {
        auto* o = static_cast<T*>(context_->insertNewObjectForEntityForName(entityName, identifier));
        return o;
    }

    // Writes the values through the model's own validation and stops at the first one refused. The
    // object may then be half filled; run deletes it through rollBack.
    bool setValues(VLMObject* object, const VLMPastedValues& values, platform::Error* outError,
                   const QHash<QString, QString>& attachmentIdentifiers = {})
    {
        // The styled note after the plain one, whose text it must match to be used.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& [key, value] : values) {
                const bool styled = key == VLMNamedObjectStyledNote;
                // Pass 0 takes the ordinary values and pass 1 the styled note, whatever order they
                // were captured in.
                if (styled != (pass == 1))
                    continue;
                QVariant v = value;
                if (styled) {
                    // Skipping the styled note leaves the plain note, written in the first pass,
                    // as the whole note.
                    if (discardStyles_)
                        continue;
                    // The styled text names attachments by their old identifiers, while the copies
                    // have new ones. The map leads from the old to the new.
                    v = VLMNoteXMLWithRemappedAttachments(value.toString(), attachmentIdentifiers);
                }
                platform::Error error;
                if (!object->setValidatedValueForKey(v, key, &error))
                    return platform::setError(outError, refusedDataError(error.localizedDescription()).withUnderlyingError(error));
            }
        }
        return true;
    }

    // Must run before setValues for the same owner, because it fills the identifier map that the
    // styled note needs.
    bool makeAttachments(TDOObject* owner, const VLMPastedItem& item, QHash<QString, QString>& identifiers,
                         platform::Error* outError)
    {
        for (const VLMPastedAttachment& attachment : item.attachments) {
            if (!attachment.data)
                continue; // its file did not come along
            QString name;
            for (const auto& [key, value] : attachment.values)
                if (key == QLatin1String("name"))
                    name = value.toString();
            platform::Error error;
            VLMAttachment* made = VLMAttachment::createAttachment(owner, name, *attachment.data, &error);
            if (!made)
                return platform::setError(outError, refusedDataError(error.localizedDescription()).withUnderlyingError(error));
            // An attachment without an identifier is still made; there is just no old name to map
            // from.
            if (!attachment.identifier.isEmpty())
                identifiers.insert(attachment.identifier, made->persistentIdentifier());
        }
        return true;
    }

    // Makes the item (and what it contains) as `kind`, not yet placed.
    TDOObject* make(const VLMPastedItem& item, VLMPastedItemKind kind, platform::Error* outError)
    {
        QHash<QString, QString> attachmentIdentifiers;
        // Children of an action or a project are made as actions, children of a tag as tags, and
        // children of a folder keep their own kind. A null result means that outError is set and
        // that the caller must give up as well.
        if (kind == VLMPastedItemKind::Action || kind == VLMPastedItemKind::Project) {
            auto* task = insertNew<VLMTask>(VLMTaskEntityName);
            // Noted before anything can fail, so that rollBack also finds an object whose values
            // were refused. The folder and tag branches do the same.
            made_.push_back(task);
            if (!makeAttachments(task, item, attachmentIdentifiers, outError)
                || !setValues(task, item.values, outError, attachmentIdentifiers))
                return nullptr;
            if (kind == VLMPastedItemKind::Project) {
                // The information shares its action's identifier.
                auto* info = insertNew<VLMProjectInfo>(VLMProjectInfoEntityName, task->persistentIdentifier());
                info->setStoredValue(VLMProjectInfo::TaskIndex, TDOObject::referenceVariant(task));
                // A copied project brings its own type among its project values. An action turned
                // into a project has none, so its sequential setting is carried over to the
                // project type.
                if (item.kind == VLMPastedItemKind::Project) {
                    if (!setValues(info, item.projectValues, outError))
                        return nullptr;
                } else if (task->isSequential()) {
                    info->setStoredValue(VLMProjectInfo::TypeIndex, QVariant::fromValue<qint64>(VLMProjectTypeSequential));
                }
            } else if (item.kind == VLMPastedItemKind::Project) {
                // A project among actions becomes a group that keeps its order.
                for (const auto& [key, value] : item.projectValues)
                    if (projectInfoEntity()->indexOfAttribute(key) == VLMProjectInfo::TypeIndex
                        && value.toLongLong() == VLMProjectTypeSequential)
                        task->setSequential(true);
            }
            // The ranks 0, 100, 200 keep the copied order and leave gaps, so that something can
            // later go between two children without renumbering them.
            qint64 rank = 0;
            for (const VLMPastedItem& childItem : item.children) {
                TDOObject* child = make(childItem, VLMPastedItemKind::Action, outError);
                if (!child)
                    return nullptr;
                child->setStoredValue(VLMTask::ParentIndex, TDOObject::referenceVariant(task));
                child->setIntegerValueForSortKey(rank, VLMNamedObjectRank);
                rank += 100;
            }
            std::vector<VLMContext*> tags;
            // An index that resolves to nothing is skipped. Two references can end at the same
            // tag, for instance when both name paths lead to it, so duplicates are dropped before
            // the tags are added.
            for (int index : item.tags) {
                VLMContext* tag = resolveTag(index);
                if (tag && std::find(tags.begin(), tags.end(), tag) == tags.end())
                    tags.push_back(tag);
            }
            if (!tags.empty())
                task->addTags(tags);
            for (const VLMPastedValues& alarmValues : item.alarms) {
                auto* alarm = insertNew<VLMAlarm>(VLMAlarmEntityName);
                alarm->setStoredValue(VLMAlarm::TaskIndex, TDOObject::referenceVariant(task));
                if (!setValues(alarm, alarmValues, outError))
                    return nullptr;
            }
            return task;
        }
        if (kind == VLMPastedItemKind::Folder) {
            auto* folder = insertNew<VLMFolder>(VLMFolderEntityName);
            made_.push_back(folder);
            if (!makeAttachments(folder, item, attachmentIdentifiers, outError)
                || !setValues(folder, item.values, outError, attachmentIdentifiers))
                return nullptr;
            qint64 rank = 0;
            for (const VLMPastedItem& childItem : item.children) {
                // The child keeps its kind, and this branch counts on it being a project or a
                // folder, as capture produces them. The project information used for the link
                // below exists only for a project.
                TDOObject* child = make(childItem, childItem.kind, outError);
                if (!child)
                    return nullptr;
                if (auto* task = dynamic_cast<VLMTask*>(child))
                    task->projectInfo()->setStoredValue(VLMProjectInfo::FolderIndex, TDOObject::referenceVariant(folder));
                else
                    child->setStoredValue(VLMFolder::ParentIndex, TDOObject::referenceVariant(folder));
                child->setIntegerValueForSortKey(rank, VLMNamedObjectRank);
                rank += 100;
            }
            return folder;
        }
        // Reached for tags, the one kind left after the two branches above.
        auto* tag = insertNew<VLMContext>(VLMContextEntityName);
        made_.push_back(tag);
        if (!makeAttachments(tag, item, attachmentIdentifiers, outError)
            || !setValues(tag, item.values, outError, attachmentIdentifiers))
            return nullptr;
        qint64 rank = 0;
        for (const VLMPastedItem& childItem : item.children) {
            TDOObject* child = make(childItem, VLMPastedItemKind::Tag, outError);
            if (!child)
                return nullptr;
            child->setStoredValue(VLMContext::ParentIndex, TDOObject::referenceVariant(tag));
            child->setIntegerValueForSortKey(rank, VLMNamedObjectRank);
            rank += 100;
        }
        return tag;
    }

    // A null parent stands for the top level, which lets the searches below start from nothing.
    std::vector<VLMContext*> childTagsOf(VLMContext* parent) const
    {
        return parent ? parent->childTags() : context_->topLevelTags();
    }

    // Ignores spaces around the names but not differences in case.
    static bool sameName(const QString& a, const QString& b) { return a.trimmed() == b.trimmed(); }

    // Depth first: a tag's descendants are searched before its next sibling, so a deep match under
    // the first tag wins over a shallow one under the second. The second test lets "Phone-Calls"
    // from text find the tag "Phone Calls".
    VLMContext* firstTagNamed(const QString& name) const
    {
        std::function<VLMContext*(VLMContext*)> walk = [&](VLMContext* parent) -> VLMContext* {
            for (VLMContext* tag : childTagsOf(parent)) {
                if (sameName(tag->name(), name) || VLMTaskPaperTagName(tag->name()) == name)
                    return tag;
                if (VLMContext* found = walk(tag))
                    return found;
            }
            return nullptr;
        };
        return walk(nullptr);
    }

    // Tries the cheapest and surest way first: an index already resolved, then the identifier in
    // the same database, then a bare name, then the name path, where missing tags are made.
    VLMContext* resolveTag(int index)
    {
        // Without this a tag used by ten actions would be searched for ten times. A stored null is
        // a valid answer too.
        if (const auto it = resolved_.constFind(index); it != resolved_.constEnd())
            return *it;
        if (index < 0 || index >= int(items_.tags.size()))
            return nullptr;
        const VLMPastedTagReference& reference = items_.tags[size_t(index)];
        VLMContext* tag = nullptr;
        // A tag that has been deleted since the copy is treated as not found, and the name path
        // below takes over.
        if (sameDatabase_ && !reference.identifier.isEmpty()) {
            tag = dynamic_cast<VLMContext*>(context_->objectWithPersistentIdentifier(VLMContextEntityName, reference.identifier));
            if (!isLive(tag))
                tag = nullptr;
        }
        if (!tag && reference.identifier.isEmpty() && reference.namePath.size() == 1) {
            // A name from text: the top-level tag first, then any tag of that name.
            for (VLMContext* t : context_->topLevelTags())
                if (!tag && sameName(t->name(), reference.namePath.front()))
                    tag = t;
            if (!tag)
                tag = firstTagNamed(reference.namePath.front());
        }
        if (!tag) {
            // Down the name path, making the tags that are missing.
            VLMContext* parent = nullptr;
            // With "Work", "Phone" as the path and only "Work" in the database, the first round
            // finds "Work" and the second makes "Phone" inside it. An empty path leaves the tag
            // null.
            for (const QString& name : reference.namePath) {
                VLMContext* found = nullptr;
                const std::vector<VLMContext*> children = childTagsOf(parent);
                for (VLMContext* c : children)
                    if (!found && isLive(c) && sameName(c->name(), name))
                        found = c;
                if (!found) {
                    // Starting at -100 gives the first child rank 0. With siblings at 0 and 300
                    // the new tag gets 400 and so comes last.
                    qint64 rank = -100;
                    for (VLMContext* c : children)
                        rank = std::max(rank, c->rank());
                    found = insertNew<VLMContext>(VLMContextEntityName);
                    found->setName(name);
                    if (parent)
                        found->setStoredValue(VLMContext::ParentIndex, TDOObject::referenceVariant(parent));
                    found->setIntegerValueForSortKey(rank + 100, VLMNamedObjectRank);
                    // A tag made on the way must go as well if a later item fails.
                    made_.push_back(found);
                }
                parent = found;
            }
            tag = parent;
        }
        resolved_.insert(index, tag);
        return tag;
    }

    // Puts the made top-level objects into the target, in order, before `before`.
    void place(const std::vector<TDOObject*>& tops, const std::vector<VLMPastedItemKind>& kinds)
    {
        using T = VLMPasteboardInsertionTarget::Kind;
        // The model's lists may already show the new objects, for instance a new tag at the top
        // level. They must not count as siblings they are placed among, so they are filtered out
        // below.
        const QSet<TDOObject*> made(made_.begin(), made_.end());
        auto existing = [&](auto list) {
            std::vector<TDOObject*> out;
            for (auto* o : list)
                if (isLive(o) && !made.contains(o))
                    out.push_back(o);
            return out;
        };
        // Projects appear as information in a folder's sections and as root actions elsewhere, so
        // before is first brought into the form the siblings have. If it is not among them, find
        // gives the end and the objects are placed last.
        auto indexOf = [&](const std::vector<TDOObject*>& siblings, TDOObject* before) {
            if (auto* info = dynamic_cast<VLMProjectInfo*>(before); info && target_.kind != T::Folder)
                before = info->task();
            if (auto* task = dynamic_cast<VLMTask*>(before); task && task->projectInfo() && target_.kind == T::Folder)
                before = task->projectInfo();
            const auto it = std::find(siblings.begin(), siblings.end(), before);
            return size_t(it - siblings.begin());
        };

        std::vector<TDOObject*> placed;
        std::vector<TDOObject*> siblings;
        switch (target_.kind) {
        case T::Inbox:
            // In these cases the siblings are read before the new objects are linked in;
            // moveObjects is then given both lists.
            siblings = existing(context_->inboxTasks());
            for (TDOObject* o : tops)
                o->setStoredValue(VLMTask::InInboxIndex, true);
            placed = tops;
            break;
        case T::Action: {
            VLMTask* parent = containerTask();
            siblings = existing(parent->children());
            for (TDOObject* o : tops)
                o->setStoredValue(VLMTask::ParentIndex, TDOObject::referenceVariant(parent));
            placed = tops;
            break;
        }
        case T::Folder: {
            // A null folder means the top level of the library. The new objects then need no
            // parent link, and only their order is set.
            auto* folder = static_cast<VLMFolder*>(target_.container);
            siblings = existing(VLMFolderChildSections(context_, folder));
            for (TDOObject* o : tops) {
                if (auto* task = dynamic_cast<VLMTask*>(o)) {
                    if (folder)
                        task->projectInfo()->setStoredValue(VLMProjectInfo::FolderIndex, TDOObject::referenceVariant(folder));
                    // The project information takes the place in the order, not the root action,
                    // because the siblings of a folder are listed that way.
                    placed.push_back(task->projectInfo());
                } else {
                    if (folder)
                        o->setStoredValue(VLMFolder::ParentIndex, TDOObject::referenceVariant(folder));
                    placed.push_back(o);
                }
            }
            break;
        }
        case T::Tag: {
            auto* parent = static_cast<VLMContext*>(target_.container);
            siblings = existing(childTagsOf(parent));
            std::vector<TDOObject*> actions;
            for (size_t i = 0; i < tops.size(); ++i) {
                // kinds runs parallel to tops, and the kind decides between the two ways to go:
                // tags join the parent tag, actions are collected for the inbox.
                if (kinds[i] == VLMPastedItemKind::Action) {
                    actions.push_back(tops[i]);
                } else {
                    if (parent)
                        tops[i]->setStoredValue(VLMContext::ParentIndex, TDOObject::referenceVariant(parent));
                    placed.push_back(tops[i]);
                }
            }
            // Actions among tags go to the end of the inbox, carrying the tag.
            if (!actions.empty()) {
                // The insertion index is the number of existing inbox actions, which is the end of
                // the list. The position before applies to tags only.
                const std::vector<TDOObject*> inbox = existing(context_->inboxTasks());
                for (TDOObject* o : actions) {
                    o->setStoredValue(VLMTask::InInboxIndex, true);
                    if (parent)
                        static_cast<VLMTask*>(o)->addTags({parent});
                }
                TDOObject::moveObjects(actions, inbox.size(), inbox, VLMNamedObjectRank);
            }
            break;
        }
        }
        // Nothing is left to place when only actions were put on a tag, as they have been ordered
        // above. Without a before object the index is the number of siblings, so the new objects
        // go to the end.
        if (!placed.empty())
            TDOObject::moveObjects(placed, target_.before ? indexOf(siblings, target_.before) : siblings.size(), siblings,
                                   VLMNamedObjectRank);
    }

    // checkTarget has made sure that the container is an action or project information, which is
    // what makes the unchecked cast valid.
    VLMTask* containerTask() const
    {
        if (auto* info = dynamic_cast<VLMProjectInfo*>(target_.container))
            return info->task();
        return static_cast<VLMTask*>(target_.container);
    }

    void rollBack()
    {
        // Made a moment ago and placed nowhere: deleting them leaves the database as it was.
        std::vector<TDOObject*> live;
        // The list also holds the nested objects made so far, since make notes each one itself.
        // Those already deleted are left out.
        for (TDOObject* o : made_)
            if (isLive(o))
                live.push_back(o);
        context_->deleteObjects(live);
        made_.clear();
    }

    // A reference, not a copy: the items must stay alive and unchanged during the run.
    const VLMPastedItems& items_;
    VLMEditingContext* context_;
    VLMPasteboardInsertionTarget target_;
    bool discardStyles_;
    bool sameDatabase_ = false;
    std::vector<TDOObject*> made_; // top-level objects and new tags, for a roll-back
    // Tag index to resolved tag; the value may be null when a reference led nowhere.
    QHash<int, VLMContext*> resolved_;
};

// The context is tested first because the later comparisons need it. Container and before must be
// live and belong to this context, since a reference between two contexts would tie together
// objects of different databases.
bool checkTarget(VLMEditingContext* context, const VLMPasteboardInsertionTarget& target, platform::Error* outError)
{
    using T = VLMPasteboardInsertionTarget::Kind;
    if (!context)
        return platform::setError(outError, refusedInsertionError(VLMTr::tr("There is no database to paste into.")));
    TDOObject* c = target.container;
    bool ok = true;
    switch (target.kind) {
    // The inbox takes no container and an action target requires one. For folders and tags a null
    // container is allowed and means the top level.
    case T::Inbox: ok = !c; break;
    case T::Action: ok = dynamic_cast<VLMTask*>(c) || dynamic_cast<VLMProjectInfo*>(c); break;
    case T::Folder: ok = !c || dynamic_cast<VLMFolder*>(c); break;
    case T::Tag: ok = !c || dynamic_cast<VLMContext*>(c); break;
    }
    if (c && (!isLive(c) || c->editingContext() != context))
        ok = false;
    if (target.before && (!isLive(target.before) || target.before->editingContext() != context))
        ok = false;
    if (!ok)
        return platform::setError(outError, refusedInsertionError(VLMTr::tr("The place to paste into no longer exists.")));
    return true;
}

} // namespace

// Looks only at the kinds of the top-level items and changes nothing, so it can be asked without
// an editing context. One unsuitable item refuses the whole paste.
bool VLMPasteboardItems::canInsert(const VLMPastedItems& items, const VLMPasteboardInsertionTarget& target,
                                   platform::Error* outError)
{
    if (items.isEmpty())
        return platform::setError(outError, refusedDataError(VLMTr::tr("There is nothing to paste.")));
    for (const VLMPastedItem& item : items.items)
        if (!kindAtTarget(item.kind, target.kind))
            return platform::setError(outError, refusedInsertionError(refusalReason(item.kind, target.kind)));
    return true;
}

std::optional<std::vector<TDOObject*>> VLMPasteboardItems::insert(const VLMPastedItems& items, VLMEditingContext* context,
                                                                  const VLMPasteboardInsertionTarget& target,
                                                                  bool discardStyles, platform::Error* outError)
{
    // Both checks come before the undo group is opened, so a refused paste leaves no empty group
    // behind. The second one is also what Inserter::run depends on.
    if (!checkTarget(context, target, outError) || !canInsert(items, target, outError))
        return std::nullopt;
    platform::UndoManager* undo = context->undoManager();
    // The group turns the many insertions and edits into one undo step. It is closed after a
    // failure too, because run reports failure by its result, and an open group would swallow
    // later edits.
    if (undo)
        undo->beginUndoGrouping();
    std::optional<std::vector<TDOObject*>> result = Inserter(items, context, target, discardStyles).run(outError);
    if (undo)
        undo->endUndoGrouping();
    return result;
}

// Makes a name usable as a tag in TaskPaper text: letters, digits, marks, "_", "-" and "." stay,
// and a run of other characters becomes one dash. "Phone & Mail" gives "Phone-Mail".
QString VLMTaskPaperTagName(const QString& name)
{
    QString out;
    bool pendingDash = false;
    for (const QChar c : name) {
        if (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c.isMark()) {
            // The dash is written only when the next kept character arrives, and not beside one
            // already there. "a - b" thus becomes "a-b" and not "a---b", and a trailing space
            // leaves nothing.
            if (pendingDash && !out.isEmpty() && !out.endsWith(u'-') && c != u'-')
                out += u'-';
            pendingDash = false;
            out += c;
        } else {
            pendingDash = true;
        }
    }
    // Dashes that stood in the name itself can still be at the ends, as in "-Home-", which becomes
    // "Home". A name without a single kept character gives an empty string, so callers must expect
    // that.
    while (out.startsWith(u'-'))
        out.remove(0, 1);
    while (out.endsWith(u'-'))
        out.chop(1);
    return out;
}
