#pragma once
// Base classes of the model objects: every object has its dates added and
// modified; named objects have a name, a note and a sibling rank; tree objects
// have a parent of their own kind and rank-ordered children.

#include "VellocModel/TesselDataObjects/TDOObject.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Notes/VLMNoteText.h"

#include <QDateTime>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class VLMEditingContext;
class VLMObjectChanges;

// A hierarchical name ("Home : Garden : Beds") kept as its components, outermost
// first, each sharing the text of the name it is: a long name is held once
// however many folders, tags and projects below it carry it, and only a caller
// asking for the text pays for joining it.
struct VLMHierarchicalName {
    QStringList components; // none: no hierarchical name of its own

    bool isNull() const { return components.isEmpty(); }
    QString toString() const { return components.join(QStringLiteral(" : ")); }
    VLMHierarchicalName appending(const QString& name) const
    {
        VLMHierarchicalName longer = *this;
        longer.components.append(name);
        return longer;
    }
    // Component by component: names that share their text compare at once.
    bool operator==(const VLMHierarchicalName&) const = default;
};

// Dates inside derived-value computations: milliseconds since the epoch (UTC).
using VLMTime = qint64;
inline constexpr VLMTime VLMNoTime = std::numeric_limits<qint64>::min();
VLMTime VLMTimeFromDate(const QDateTime& date);
QDateTime VLMDateFromTime(VLMTime time); // VLMNoTime gives an invalid date

class VLMObject : public TDOObject {
public:
    VLMEditingContext* vlmEditingContext() const;

    QDateTime dateAdded() const { return storedValue(0).toDateTime(); }
    QDateTime dateModified() const { return storedValue(1).toDateTime(); }
    // Settable while the object is inserted (importers keep the original dates).
    void setDateAdded(const QDateTime& date) { setStoredValue(0, date); }
    void setDateModified(const QDateTime& date) { setStoredValue(1, date); }

    // Stored attribute indexes every entity shares.
    enum : int { DateAddedIndex = 0, DateModifiedIndex = 1 };

    // Whether a save that changed the object should reach other devices soon
    // (VLMEditingContext::syncPriorityForLastSaveOperation): all but
    // settings and perspectives.
    virtual bool isSyncedUrgently() const { return true; }

    // Only tree objects and projects move among siblings; see their classes.
    bool canMoveToContainer(const TDOObject* container, const QString& containerEntityName) const override;

    // Sets a stored value after the model's checks (type, range, safe names,
    // mandatory references, live objects); otherwise nothing changes and the
    // error is a validation error naming the key and the object. Derived and
    // unknown keys are refused the same way.
    bool setValidatedValueForKey(const QVariant& value, const QString& key, platform::Error* outError);
    // Whether files may be attached to the object: a live action, project,
    // folder or tag (their notes show the files).
    bool canAcceptAttachments() const;
    // For logs: the short description, the object's state and the keys it
    // stores (texts by length only, so logs carry no note or name).
    QString debugDescription() const;

protected:
    using TDOObject::TDOObject;
    // Folders, tags and perspectives answer VLMNamedObjectAttachments (as
    // actions do): the files attached, in identifier order (perspectives take none).
    QVariant derivedValueForKey(const QString& key) const override;
    bool isDerivedKey(const QString& key) const override;
    QString stringValue(int index) const { return storedValue(index).toString(); }
    bool boolValue(int index) const { return storedValue(index).toBool(); }
    qint64 integerValue(int index) const { return storedValue(index).toLongLong(); }
    QDateTime dateValue(int index) const { return storedValue(index).toDateTime(); }
    VLMTime timeValue(int index) const;

    // How the editing context follows a change of this object: the derived
    // values it marks and the keys of other objects it announces. Each class
    // answers for its own entity, so the context's hooks ask no entity names;
    // the defaults do nothing. Not called while a load computes everything at
    // its end (see VLMEditingContext::endLoading).
    friend class VLMEditingContext;
    virtual void willBeInserted(VLMObjectChanges&) {}
    // Also for an object a load inserted once its values are in.
    virtual void wasInserted(VLMObjectChanges&) {}
    virtual void willChangeStoredValue(VLMObjectChanges&, int /*index*/, const QVariant& /*newValue*/) {}
    virtual void didChangeStoredValue(VLMObjectChanges&, int /*index*/, const QVariant& /*oldValue*/) {}
    virtual void willBeRemoved(VLMObjectChanges&) {}
    virtual void wasRemoved(VLMObjectChanges&) {}
};

// Case and diacritics folded away (compatibility decomposition, marks
// dropped, case folded): how search terms and the text they look in compare.
QString VLMFoldedForSearch(const QString& text);

class VLMNamedObject : public VLMObject {
public:
    enum : int { NameIndex = 2, NoteIndex = 3, RankIndex = 4 };

    QString name() const { return stringValue(NameIndex); }
    void setName(const QString& name) { setStoredValue(NameIndex, name); }
    // The note as plain text: always stored as such (search and the cells read
    // it without parsing anything). Setting plain text drops any styles.
    QString note() const { return stringValue(NoteIndex); }
    void setNote(const QString& note);
    QString plainTextNote() const { return note(); }
    bool noteExists() const { return !note().isEmpty(); }

    // ---- the styled note ----
    // The note as styled text over `baseStyle` (none: the default style):
    // attributes equal to the base style are left out. A stored styled note
    // that cannot be read gives the plain text, is logged, and fills
    // *outProblem (VLMErrorNoteDamaged); nothing is changed.
    VLMNamedObjectNoteTextStorage noteTextStorageForBaseStyle(const VLMNoteStyle* baseStyle,
                                                              platform::Error* outProblem = nullptr) const;
    // Stores the text storage as the note (plain text and styles, one undo
    // step). Fails, changing nothing, for text XML cannot carry, an archived
    // attachment the object does not have, or a linked file that is not an
    // absolute URL. Newly linked files are offered to the bookmark cache.
    bool setNoteTextStorage(const VLMNamedObjectNoteTextStorage& storage, platform::Error* outError);
    // The same, as the inspector names it: the whole note is replaced.
    bool replaceNoteTextStorage(const VLMNamedObjectNoteTextStorage& storage, platform::Error* outError)
    {
        return setNoteTextStorage(storage, outError);
    }
    // The note's XML (empty without a note); a plain note gives the XML of its text.
    QString noteXMLElement() const;
    QByteArray noteXMLData() const { return noteXMLElement().toUtf8(); }
    // Stores note XML (as made by xmlElementFromPlainText or read from another
    // note); fails, changing nothing, for XML that is not a note or whose
    // contents setNoteTextStorage refuses.
    bool setNoteXMLElement(const QString& xml, platform::Error* outError);
    // The XML of plain text as a note, white space kept as `behavior` says.
    // Empty (and an error) for text XML cannot carry; `owner` names the object in the error.
    static QString xmlElementFromPlainText(const QString& text, const VLMNamedObject* owner,
                                           VLMNoteWhitespaceBehavior behavior, platform::Error* outError = nullptr);
    // Notes keep the user's spacing.
    VLMNoteWhitespaceBehavior whitespaceBehaviorForNote() const { return VLMNoteWhitespaceBehavior::Preserve; }

    // ---- common protocol ----
    // Whether `parent` may become this object's parent: none (the top level),
    // or a live object of the same kind (for an action, also a project: its
    // root action) that is neither this object nor one of its descendants.
    // Otherwise a validation error naming the key.
    bool validateParent(const TDOObject* parent, platform::Error* outError) const;
    // "Active" or "Inactive": the name of an object's active state.
    static QString stateNameForActive(bool active);
    // Whether the name, or else the plain-text note, contains the term,
    // ignoring case and diacritics. A blank term matches every object.
    bool matchesStringSearchTerm(const QString& term) const;
    // Whether the object holds anything beyond what a new row starts with
    // (name, note, dates, flags, tags, children, attachments...). Its dates,
    // rank and place never count; in the quick entry panel neither do the
    // tags and project a new item is given from where it was made.
    bool hasHadAnyInterestingChangesIsInQuickEntryContext(bool isInQuickEntryContext) const;
    qint64 rank() const { return integerValue(RankIndex); }
    void setRank(qint64 rank) { setStoredValue(RankIndex, QVariant::fromValue(rank)); }

    virtual QString hierarchicalName() const { return name(); }

    // ---- the name and note as search reads them ----
    // The name's or note's text (`index`: NameIndex or NoteIndex) folded as
    // VLMFoldedForSearch folds it, kept with the object: made when the text
    // is edited (texts a load brings are folded when first asked for, unless
    // the cache brought their folded text along). ASCII text folds to itself
    // lower-cased, so for it `ascii` is set and `text` is the plain text
    // (nothing is copied or kept: a reader lower-cases as it reads).
    struct FoldedSearchText {
        QString text;
        bool ascii = false;
    };
    FoldedSearchText foldedSearchText(int index) const;
    // For a loader that read the folded text beside the text (the cache), on
    // the thread that fills this object: ASCII, or the folded text.
    void setLoadedFoldedSearchText(int index, bool ascii, QString folded);

    // The name to show: the name, or when it is empty the text of the
    // object's kind for an empty name ("Untitled Folder", …).
    QString displayName() const { return nameOrEmptyFallback(); }
    QString nameOrEmptyFallback() const;
    virtual QString displayStringForEmptyNameOfObject() const;

    // The object of the entity with that identifier in `context`; none, with
    // TDOErrorDomain TDOErrorMissingObject, when there is none (or no context).
    static TDOObject* lookupObjectWithPersistentIdentifier(const QString& identifier, const QString& entityName,
                                                           const VLMEditingContext* context,
                                                           platform::Error* outError = nullptr);

protected:
    using VLMObject::VLMObject;
    // A changed name or note forgets its folded text (made again at once
    // outside loads). Subclasses overriding this call it.
    void storedValueDidChange(int index, const QVariant& value) override;
    // Stores a note; attributes equal to the storage's base style are dropped when `relativeToBase`.
    bool storeNote(const VLMNamedObjectNoteTextStorage& storage, bool relativeToBase, platform::Error* outError);
    QVariant derivedValueForKey(const QString& key) const override;
    bool isDerivedKey(const QString& key) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;

private:
    enum FoldState : quint8 { FoldUnknown = 0, FoldASCII = 1, FoldHeld = 2 }; // two bits per text
    // In the low four of TDOObject's subclass bits.
    FoldState foldState(int field) const { return FoldState((subclassBits_ >> (2 * field)) & 3); }
    void setFoldState(int field, FoldState state) const
    {
        subclassBits_ = quint8((subclassBits_ & ~(3 << (2 * field))) | (state << (2 * field)));
    }
    void setFoldedText(int field, QString text) const;
    // Only texts that are not ASCII hold a folded form: most objects hold none.
    mutable std::unique_ptr<QString[]> folded_; // name, note
};

// Orders siblings: by rank, then by identifier so equal ranks still sort stably.
// The object's name for display, as stored (an empty name stays empty): of a
// project's information its action's. `fallback` when the object has no name
// (none set, deleted, or a kind without names).
QString VLMObjectGetDisplayName(const TDOObject* object, const QString& fallback = QString());

template <typename T>
void VLMSortByRank(std::vector<T*>& objects)
{
    std::sort(objects.begin(), objects.end(), [](const T* a, const T* b) {
        if (a->rank() != b->rank())
            return a->rank() < b->rank();
        return a->persistentIdentifier() < b->persistentIdentifier();
    });
}
