// Named objects: name, note (plain and styled) and rank, the names shown for
// them, and the checks and questions every object answers.
#include "Platform/Error.h"
#include "Platform/UndoManager.h"
#include "VellocModel/TesselDataObjects/TDOEditingContext.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Notes/VLMNoteXML.h"
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/VLMTr.h"

#include <QDebug>
#include <QSet>

namespace {

// These three keys are views computed from both the plain and the styled note, so a change of
// either one affects them. The plain-text and note-exists keys are left out because they follow
// the plain note alone.
bool isNoteKey(const QString& key)
{
    return key == VLMNamedObjectNoteXMLElement || key == VLMNamedObjectNoteXMLData
        || key == VLMNamedObjectNoteTextStorageKey;
}

// The object must not be null here, unlike in noteError. An empty key leaves the key entry out of
// the error's info altogether instead of storing an empty name.
platform::Error validationError(const TDOObject* object, int code, const QString& key, const QString& description)
{
    QVariantMap info{{platform::LocalizedDescriptionKey, description},
                     {TDOValidationObjectErrorKey, object->shortDescription()}};
    if (!key.isEmpty())
        info.insert(TDOValidationKeyErrorKey, key);
    return platform::Error(platform::CocoaErrorDomain, code, info);
}

// The object may be null, since xmlElementFromPlainText can be called without an owner; the error
// then carries an empty object description. The key is fixed to the note, whichever view of it was
// being set.
platform::Error noteError(const TDOObject* object, int code, const QString& description)
{
    return platform::Error(VLMErrorDomain, code,
                           {{platform::LocalizedDescriptionKey, description},
                            {TDOValidationObjectErrorKey, object ? object->shortDescription() : QString()},
                            {TDOValidationKeyErrorKey, VLMNamedObjectNote}});
}


QString applyWhitespaceBehavior(const QString& text, VLMNoteWhitespaceBehavior behavior)
{
    switch (behavior) {
    case VLMNoteWhitespaceBehavior::Preserve:
        return text;
    case VLMNoteWhitespaceBehavior::Trim:
        return text.trimmed();
    case VLMNoteWhitespaceBehavior::CollapseAndTrim: {
        QString unified = text;
        // "\r\n" is replaced before the lone '\r'. In the other order each "\r\n" would turn into
        // two line breaks and add an empty line.
        unified.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QStringList lines = unified.split(QLatin1Char('\n'));
        for (QString& line : lines) {
            QString collapsed;
            bool inBlank = false;
            // A run of blanks is only remembered, and is written as one space when the next
            // visible character arrives. Blanks at the start of a line are dropped because
            // collapsed is still empty, and blanks at its end because nothing follows them: "  a
            // \t b  " becomes "a b".
            for (QChar ch : line) {
                if (ch == QLatin1Char(' ') || ch == QLatin1Char('\t')) {
                    inBlank = true;
                    continue;
                }
                if (inBlank && !collapsed.isEmpty())
                    collapsed += QLatin1Char(' ');
                inBlank = false;
                collapsed += ch;
            }
            line = collapsed;
        }
        // The last trim removes empty lines at the start and end of the whole text; empty lines
        // between paragraphs stay.
        return lines.join(QLatin1Char('\n')).trimmed();
    }
    }
    return text;
}

// The identifier an archived attachment is named by in notes.
QString archiveIdentifierOfAttachment(const TDOObject* attachment)
{
    // Falls back to the persistent identifier when the entity has no such attribute, when nothing
    // is stored in it, or when the stored text is empty. storeNote compares the names used in a
    // note with this result, so both must follow the same rule.
    const int index = attachment->entity()->indexOfAttribute(QStringLiteral("archiveIdentifier"));
    if (index >= 0 && attachment->hasStoredValue(index)) {
        const QString id = attachment->storedValue(index).toString();
        if (!id.isEmpty())
            return id;
    }
    return attachment->persistentIdentifier();
}

// Finds attachments from their side, by their owner reference, and leaves out deleted or
// invalidated ones. An object without an editing context has none. No order is promised; a caller
// that needs one sorts the result.
std::vector<TDOObject*> attachmentsOf(const TDOObject* object)
{
    std::vector<TDOObject*> result;
    const TDOEditingContext* context = object->editingContext();
    const TDOEntity* entity = context ? context->entityForName(VLMAttachmentEntityName) : nullptr;
    if (!entity)
        return result;
    for (TDOObject* a : object->objectsReferencing(entity, VLMAttachment::OwnerIndex))
        if (!a->hasBeenDeletedOrInvalidated())
            result.push_back(a);
    return result;
}

QSet<QString> externalURLsOf(const VLMNamedObjectNoteTextStorage& storage)
{
    QSet<QString> urls;
    storage.eachAttachment([&](const VLMNamedObjectNoteTextStorage::Run& run) {
        if (!run.attachment.externalURL.isEmpty())
            urls.insert(run.attachment.externalURL);
        return true;
    });
    return urls;
}

// The styled note's index when the object has one stored (-1 otherwise).
int styledIndexForLinks(const VLMNamedObject* object)
{
    const int index = VLMStyledNoteAttributeIndex(object->entity());
    return index >= 0 && object->hasStoredValue(index) ? index : -1;
}

// Brackets a change of the note for observers of the note keys and makes it
// one undo step; the editing context announces the note's keys once for it
// (and brackets undo and redo of the step the same way).
class NoteChange {
public:
    // The undo group opens before the change is announced, and the destructor closes the two in
    // reverse, so whatever observers register for undo during the announcements falls in the same
    // step. Without an editing context there is no undo group, and the object announces the keys
    // itself.
    explicit NoteChange(VLMNamedObject* object) : object_(object), context_(object->vlmEditingContext())
    {
        undo_ = context_ ? context_->undoManager() : nullptr;
        if (undo_)
            undo_->beginUndoGrouping();
        if (context_) {
            context_->beginNoteChange(object_);
            return;
        }
        for (const QString* key : {&VLMNamedObjectNoteXMLElement, &VLMNamedObjectNoteXMLData,
                                   &VLMNamedObjectNoteTextStorageKey})
            object_->willChangeValueForKey(*key);
    }
    ~NoteChange()
    {
        if (context_) {
            context_->endNoteChange(object_);
        } else {
            // The keys are closed in the reverse of the order they were opened in, so the
            // will-change and did-change calls nest as pairs.
            for (const QString* key : {&VLMNamedObjectNoteTextStorageKey, &VLMNamedObjectNoteXMLData,
                                       &VLMNamedObjectNoteXMLElement})
                object_->didChangeValueForKey(*key);
        }
        if (undo_)
            undo_->endUndoGrouping();
    }
    // A copy would run the destructor a second time and end the undo group and the announcement
    // twice.
    NoteChange(const NoteChange&) = delete;
    NoteChange& operator=(const NoteChange&) = delete;

private:
    // None of these pointers is owned; the object and its context must outlive the scope that
    // holds the bracket.
    VLMNamedObject* object_;
    VLMEditingContext* context_;
    platform::UndoManager* undo_ = nullptr;
};

} // namespace

// ---- named objects ----

QVariant VLMNamedObject::derivedValueForKey(const QString& key) const
{
    if (key == VLMNamedObjectPlainTextNote)
        return plainTextNote();
    if (key == VLMNamedObjectNoteExists)
        return noteExists();
    if (key == VLMNamedObjectHierarchicalName)
        return hierarchicalName();
    if (key == VLMNamedObjectNoteXMLElement) {
        // An empty result is handed out as an invalid variant, so readers by key see "no value"
        // and not an empty string. The XML data key below does the same.
        const QString xml = noteXMLElement();
        return xml.isEmpty() ? QVariant() : QVariant(xml);
    }
    if (key == VLMNamedObjectNoteXMLData) {
        const QByteArray data = noteXMLData();
        return data.isEmpty() ? QVariant() : QVariant(data);
    }
    // No base style is passed, so readers by key get the note laid over a default VLMNoteStyle.
    if (key == VLMNamedObjectNoteTextStorageKey)
        return QVariant::fromValue(noteTextStorageForBaseStyle(nullptr));
    return VLMObject::derivedValueForKey(key);
}

// Must name the same keys that derivedValueForKey answers; a key added to one has to be added to
// the other.
bool VLMNamedObject::isDerivedKey(const QString& key) const
{
    return key == VLMNamedObjectPlainTextNote || key == VLMNamedObjectNoteExists || key == VLMNamedObjectHierarchicalName
        || isNoteKey(key) || VLMObject::isDerivedKey(key);
}

TDOObject* VLMNamedObject::lookupObjectWithPersistentIdentifier(const QString& identifier, const QString& entityName,
                                                                const VLMEditingContext* context, platform::Error* outError)
{
    // Without a context there is nothing to search, so this reports the same missing-object error
    // the context class builds, and the caller needs no separate case.
    if (!context) {
        platform::setError(outError, VLMEditingContext::missingObjectError(entityName, identifier));
        return nullptr;
    }
    return context->lookupObjectWithPersistentIdentifier(identifier, entityName, outError);
}

// ---- every object ----

namespace {
// The kinds whose attachments are a key of theirs (actions answer it themselves).
bool answersAttachments(const TDOObject* object)
{
    const QString& name = object->entityName();
    return name == VLMFolderEntityName || name == VLMContextEntityName || name == VLMPerspectiveEntityName
        || name == VLMTaskEntityName;
}
} // namespace

QVariant VLMObject::derivedValueForKey(const QString& key) const
{
    if (key == VLMNamedObjectAttachments && answersAttachments(this)) {
        std::vector<TDOObject*> attachments = attachmentsOf(this);
        // The lookup gives no order, so sorting by identifier makes the list the same from one
        // call to the next.
        std::sort(attachments.begin(), attachments.end(), [](const TDOObject* a, const TDOObject* b) {
            return a->persistentIdentifier() < b->persistentIdentifier();
        });
        QVariantList list;
        for (TDOObject* a : attachments)
            list.append(TDOObject::referenceVariant(a));
        return list;
    }
    return TDOObject::derivedValueForKey(key);
}

bool VLMObject::isDerivedKey(const QString& key) const
{
    // The condition has to match the one in derivedValueForKey above, so that a kind which does
    // not answer attachments leaves the key to the base class in both places.
    return (key == VLMNamedObjectAttachments && answersAttachments(this)) || TDOObject::isDerivedKey(key);
}

// Restyling alone changes the XML and text storage views but neither the plain text nor whether a
// note exists, so only the former depend on the styled attribute. Other keys, the hierarchical
// name included, get no dependencies here.
QStringList VLMNamedObject::keyPathsForValuesAffectingValueForKey(const QString& key) const
{
    if (key == VLMNamedObjectPlainTextNote || key == VLMNamedObjectNoteExists)
        return {VLMNamedObjectNote};
    if (isNoteKey(key))
        return {VLMNamedObjectNote, VLMNamedObjectStyledNote};
    return {};
}

// ---- the note ----

void VLMNamedObject::setNote(const QString& note)
{
    const int styled = VLMStyledNoteAttributeIndex(entity());
    // A stored styled note describes the old text, so it is cleared together with the plain write.
    // The bracket makes the two writes one undo step and one announcement; otherwise an observer
    // could see the new text beside the old styles.
    if (styled >= 0 && hasStoredValue(styled)) {
        NoteChange change(this);
        setStoredValue(styled, QVariant());
        setStoredValue(NoteIndex, note.isEmpty() ? QVariant() : QVariant(note));
        return;
    }
    // An empty note is stored as no value, so "empty" and "never set" are the same state in the
    // store.
    setStoredValue(NoteIndex, note.isEmpty() ? QVariant() : QVariant(note));
}

// The plain note is the authority and the styled one is used only while its text is identical. The
// result is built in storage, while stored receives what is read from the XML, so a failed reading
// leaves nothing half-read in the result.
VLMNamedObjectNoteTextStorage VLMNamedObject::noteTextStorageForBaseStyle(const VLMNoteStyle* baseStyle,
                                                                          platform::Error* outProblem) const
{
    const VLMNoteStyle base = baseStyle ? *baseStyle : VLMNoteStyle();
    VLMNamedObjectNoteTextStorage storage(base, this);
    const QString plain = note();
    const int styled = VLMStyledNoteAttributeIndex(entity());
    if (styled >= 0 && hasStoredValue(styled)) {
        VLMNamedObjectNoteTextStorage stored(base, this);
        QString problem;
        if (!VLMNoteXMLRead(storedValue(styled).toString(), &stored, &problem)) {
            const QString description =
                VLMTr::tr("The styled note of %1 cannot be read (%2); it is shown as plain text.")
                    .arg(shortDescription(), problem);
            qWarning("%s", qPrintable(description));
            // The problem is written only for an unreadable styled note. The method still returns
            // a usable storage then, so a caller that wants to tell the cases apart must pass in
            // an error it has cleared.
            if (outProblem)
                *outProblem = noteError(this, VLMErrorNoteDamaged, description);
        } else if (stored.string() == plain) {
            // Each run is copied with its attributes reduced to their difference from the base.
            // Because the two strings are equal, run positions fit the plain text: for "ab cd",
            // runs (0, 2) and (2, 3) give "ab" and " cd".
            for (const auto& run : stored.runs()) {
                const VLMNoteTextAttributes attributes = run.attributes.relativeTo(base);
                if (run.attachment.isNull())
                    storage.appendText(plain.mid(run.location, run.length), attributes);
                else
                    storage.appendAttachment(run.attachment, attributes);
            }
            return storage;
        }
        // Otherwise the plain text was changed without the styles (by another
        // writer): the plain text is the note.
    }
    // Reached when no styled note is stored, when it cannot be read, or when its text no longer
    // matches. The whole plain note is then appended without attributes of its own.
    storage.appendText(plain);
    return storage;
}

// Both note setters end here. Every check runs on a normalized copy before the first write, so a
// refusal leaves the stored note as it was. relativeToBase tells whether the attributes still have
// to be reduced against the base style or are kept exactly as given.
bool VLMNamedObject::storeNote(const VLMNamedObjectNoteTextStorage& storage, bool relativeToBase,
                               platform::Error* outError)
{
    if (hasBeenDeletedOrInvalidated())
        return platform::setError(outError, validationError(this, TDOValidationObjectError, VLMNamedObjectNote,
                                                            VLMTr::tr("The note of %1 cannot be changed: the object was deleted.")
                                                                .arg(shortDescription())));
    // Attributes equal to the base style are not stored: such text follows the base.
    VLMNamedObjectNoteTextStorage normalized(storage.baseStyle(), this);
    for (const auto& run : storage.runs()) {
        const VLMNoteTextAttributes attributes = relativeToBase ? run.attributes.relativeTo(storage.baseStyle()) : run.attributes;
        if (run.attachment.isNull())
            normalized.appendText(storage.string().mid(run.location, run.length), attributes);
        else
            normalized.appendAttachment(run.attachment, attributes);
    }
    QString xml;
    qsizetype bad = -1;
    // The XML is produced even for a note that will be stored as plain text only, because this
    // step is also what finds characters that cannot be stored.
    if (!VLMNoteXMLFromTextStorage(normalized, &xml, &bad))
        return platform::setError(outError, noteError(this, VLMErrorNoteInvalidCharacters,
                                                      VLMTr::tr("The note of %1 holds a character that cannot be stored (at position %2).")
                                                          .arg(shortDescription())
                                                          .arg(bad)));
    // Every archived file must be one of the object's attachments; one the
    // note already named stays allowed (its attachment may have been removed
    // or not have arrived yet), so such a note can still be edited.
    QSet<QString> archived;
    // Collected through archiveIdentifierOfAttachment, so an attachment without an archive
    // identifier is accepted under its persistent one.
    for (TDOObject* a : attachmentsOf(this))
        archived.insert(archiveIdentifierOfAttachment(a));
    // Read before anything is written, as it serves twice: for the archive names the note already
    // used, and for the links it already had. With no styled note stored it stays empty, and every
    // link below counts as new.
    VLMNamedObjectNoteTextStorage current;
    const int currentIndex = styledIndexForLinks(this);
    if (currentIndex >= 0 && VLMNoteXMLRead(storedValue(currentIndex).toString(), &current)) {
        current.eachAttachment([&](const VLMNamedObjectNoteTextStorage::Run& run) {
            if (!run.attachment.archiveIdentifier.isEmpty())
                archived.insert(run.attachment.archiveIdentifier);
            return true;
        });
    }
    QString problem;
    int problemCode = 0;
    // A run may name an archived file, an external URL or both, and each is checked on its own.
    // The outcome is kept in outer variables because the callback's result only says whether to go
    // on; the first problem found is the one reported.
    normalized.eachAttachment([&](const VLMNamedObjectNoteTextStorage::Run& run) {
        if (!run.attachment.archiveIdentifier.isEmpty() && !archived.contains(run.attachment.archiveIdentifier)) {
            problemCode = VLMErrorNoteUnknownAttachment;
            problem = VLMTr::tr("The note of %1 refers to an attachment it does not have (“%2”).")
                          .arg(shortDescription(), run.attachment.archiveIdentifier);
            return false;
        }
        if (!run.attachment.externalURL.isEmpty()) {
            const QUrl url(run.attachment.externalURL, QUrl::StrictMode);
            // Being well formed is not enough: "docs/a.pdf" parses without error but has no
            // scheme, so it is relative and is refused.
            if (!url.isValid() || url.isRelative()) {
                problemCode = VLMErrorNoteInvalidURL;
                problem = VLMTr::tr("The note of %1 links to “%2”, which is not a valid URL.")
                              .arg(shortDescription(), run.attachment.externalURL);
                return false;
            }
        }
        return true;
    });
    // The last point at which the note can be refused; nothing has been stored yet.
    if (problemCode)
        return platform::setError(outError, noteError(this, problemCode, problem));

    // Files linked for the first time are offered to the bookmark cache while the permission is fresh.
    const QSet<QString> before = externalURLsOf(current);
    const QSet<QString> after = externalURLsOf(normalized);

    const int styledIndex = VLMStyledNoteAttributeIndex(entity());
    const QString plain = normalized.string();
    {
        // The inner scope ends the bracket before the bookmark cache is called, so by then the
        // undo group is closed and observers have been told.
        NoteChange change(this);
        // A note without styles clears the styled attribute, leaving the plain text to stand
        // alone. An entity that has no such attribute stores just the plain text.
        if (styledIndex >= 0)
            setStoredValue(styledIndex, normalized.hasStyles() ? QVariant(xml) : QVariant());
        // The plain text is written from the same normalized storage as the XML. The two must
        // agree, since readers discard a styled note whose text differs from the plain one.
        setStoredValue(NoteIndex, plain.isEmpty() ? QVariant() : QVariant(plain));
    }
    // There may be no shared cache, and the step is then skipped. Only local files that were not
    // linked before are offered, and the outcome does not affect the result, as the note is
    // already stored.
    if (VLMNoteAttachmentBookmarkCache* cache = VLMNamedObjectNoteTextStorage::sharedBookmarkCache()) {
        for (const QString& url : after)
            if (!before.contains(url) && QUrl(url).isLocalFile())
                cache->attemptToCacheBookmarkForFileURL(QUrl(url));
    }
    return true;
}

// Attributes are compared with the storage's own base style before storing, so text that merely
// shows the base look does not get that look fixed in the note.
bool VLMNamedObject::setNoteTextStorage(const VLMNamedObjectNoteTextStorage& storage, platform::Error* outError)
{
    return storeNote(storage, true, outError);
}

// Follows the same rule as noteTextStorageForBaseStyle: the stored XML is returned unchanged only
// if it reads and its text equals the plain note. An empty plain note gives an empty string,
// whatever the styled attribute holds.
QString VLMNamedObject::noteXMLElement() const
{
    const QString plain = note();
    if (plain.isEmpty())
        return {};
    const int styled = VLMStyledNoteAttributeIndex(entity());
    if (styled >= 0 && hasStoredValue(styled)) {
        const QString xml = storedValue(styled).toString();
        VLMNamedObjectNoteTextStorage stored;
        if (VLMNoteXMLRead(xml, &stored) && stored.string() == plain)
            return xml;
    }
    if (VLMNoteXMLCanCarryText(plain))
        return VLMNoteXMLFromPlainText(plain);
    // Plain text from an older writer may hold characters XML cannot carry.
    QString cleaned = plain;
    qsizetype bad = -1;
    // Each pass replaces the one character that was reported. The loop ends because XML allows
    // U+FFFD, and the text keeps its length: "a", U+0001, "b" fails at position 1, is replaced
    // there, and passes the next check.
    while (!VLMNoteXMLCanCarryText(cleaned, &bad))
        cleaned[bad] = QChar::ReplacementCharacter;
    return VLMNoteXMLFromPlainText(cleaned);
}

// An empty string skips the parser and stores an empty storage, which clears the note. Text that
// cannot be read is refused with the note untouched.
bool VLMNamedObject::setNoteXMLElement(const QString& xml, platform::Error* outError)
{
    VLMNamedObjectNoteTextStorage storage(VLMNoteStyle(), this);
    QString problem;
    if (!xml.isEmpty() && !VLMNoteXMLRead(xml, &storage, &problem))
        return platform::setError(outError, noteError(this, VLMErrorNoteDamaged,
                                                      VLMTr::tr("The note for %1 cannot be read (%2).")
                                                          .arg(shortDescription(), problem)));
    // The attributes in the XML are already explicit, so they are stored as given; reducing them
    // would drop those that happen to equal the default style.
    return storeNote(storage, false, outError);
}

// The owner only supplies the name in the error message and may be null. Unlike noteXMLElement,
// this refuses text XML cannot carry and does not replace characters; an empty result with an
// error set means failure.
QString VLMNamedObject::xmlElementFromPlainText(const QString& text, const VLMNamedObject* owner,
                                                VLMNoteWhitespaceBehavior behavior, platform::Error* outError)
{
    // Whitespace is shaped first, so a reported position counts in the shaped text: with Trim, two
    // spaces, "a" and U+0001 report position 1, not 3.
    const QString shaped = applyWhitespaceBehavior(text, behavior);
    qsizetype bad = -1;
    if (!VLMNoteXMLCanCarryText(shaped, &bad)) {
        platform::setError(outError, noteError(owner, VLMErrorNoteInvalidCharacters,
                                               VLMTr::tr("The note text for %1 holds a character that cannot be stored (at position %2).")
                                                   .arg(owner ? owner->shortDescription() : QStringLiteral("a note"))
                                                   .arg(bad)));
        return {};
    }
    return VLMNoteXMLFromPlainText(shaped);
}

// ---- common protocol ----

bool VLMObject::setValidatedValueForKey(const QVariant& value, const QString& key, platform::Error* outError)
{
    if (hasBeenDeletedOrInvalidated())
        return platform::setError(outError, validationError(this, TDOValidationObjectError, key,
                                                            VLMTr::tr("%1 was deleted and cannot be changed.")
                                                                .arg(shortDescription())));
    // Only stored attributes can be set this way. Derived keys such as the attachments have no
    // index here and are refused.
    const int index = entity()->indexOfAttribute(key);
    if (index < 0)
        return platform::setError(outError, validationError(this, TDOValidationObjectError, key,
                                                            VLMTr::tr("“%1” is not a value %2 stores.")
                                                                .arg(key, shortDescription())));
    // Only an invalid variant that refers to no object counts as missing. An empty string is a
    // valid variant and goes on to the later checks.
    if (entity()->attribute(index).isMandatory && !TDOObject::objectFromVariant(value) && !value.isValid())
        return platform::setError(outError, validationError(this, TDOValidationMissingMandatoryProperty, key,
                                                            VLMTr::tr("%1 cannot be without its “%2”.")
                                                                .arg(shortDescription(), key)));
    // The XML is parsed only as a trial and the result is thrown away. Its text is not compared
    // with the plain note at this point; the note readers make that comparison each time.
    if (key == VLMNamedObjectStyledNote && value.isValid()) {
        VLMNamedObjectNoteTextStorage styled;
        if (!VLMNoteXMLRead(value.toString(), &styled))
            return platform::setError(outError, validationError(this, TDOValidationObjectError, key,
                                                                VLMTr::tr("The styled note given for %1 cannot be read.")
                                                                    .arg(shortDescription())));
    }
    // A repetition rule is checked by the action itself, which refuses one it cannot expand.
    if (key == VLMTaskRepetitionRuleString && entityName() == VLMTaskEntityName)
        return static_cast<VLMTask*>(this)->setRepetitionRuleString(value.toString(), outError);
    if (!setValueForKey(value, key))
        return platform::setError(outError, validationError(this, TDOValidationObjectError, key,
                                                            VLMTr::tr("The value given for “%1” of %2 is not allowed.")
                                                                .arg(key, shortDescription())));
    return true;
}

bool VLMObject::canAcceptAttachments() const
{
    // An attachment hangs on its owner by a reference within an editing context, so an object that
    // is deleted or outside a context can take none.
    if (hasBeenDeletedOrInvalidated() || !editingContext())
        return false;
    const QString& name = entityName();
    return name == VLMTaskEntityName || name == VLMProjectInfoEntityName || name == VLMFolderEntityName
        || name == VLMContextEntityName;
}

QString VLMObject::debugDescription() const
{
    QStringList state;
    if (isInserted())
        state << QStringLiteral("inserted");
    if (isDeleted())
        state << QStringLiteral("deleted");
    if (isInvalidated())
        state << QStringLiteral("invalidated");
    if (!editingContext())
        state << QStringLiteral("no context");
    QStringList values;
    for (const TDOAttribute& a : entity()->attributes()) {
        // Attributes with no stored value are left out, so the list shows what was actually set.
        if (!hasStoredValue(a.index))
            continue;
        const QVariant& v = storedValue(a.index);
        QString shown;
        switch (a.type) {
        case TDOAttributeType::String:
            // Strings appear only by their length, a five-character value as text(5), so their
            // content stays out of this list.
            shown = QStringLiteral("text(%1)").arg(v.toString().size());
            break;
        case TDOAttributeType::Reference: {
            const TDOObject* d = referenceValue(a.index);
            shown = d ? d->shortDescription() : QStringLiteral("none");
            break;
        }
        case TDOAttributeType::Date:
            shown = v.toDateTime().toString(Qt::ISODateWithMs);
            break;
        case TDOAttributeType::PropertyList:
            shown = QStringLiteral("plist");
            break;
        default:
            shown = v.toString();
        }
        values << a.name + QStringLiteral(": ") + shown;
    }
    QString text = shortDescription();
    if (!state.isEmpty())
        text += QLatin1Char(' ') + state.join(QLatin1Char(' '));
    return text + QStringLiteral(" {") + values.join(QStringLiteral(", ")) + QLatin1Char('}');
}

bool VLMNamedObject::validateParent(const TDOObject* parent, platform::Error* outError) const
{
    const int parentIndex = entity()->indexOfAttribute(VLMTreeObjectParent);
    auto refuse = [&](const QString& why) {
        return platform::setError(outError, validationError(this, TDOValidationObjectError, VLMTreeObjectParent,
                                                            VLMTr::tr("%1 cannot be the parent of %2: %3.")
                                                                .arg(parent ? parent->shortDescription() : QStringLiteral("Nothing"),
                                                                     shortDescription(), why)));
    };
    // A kind without a parent attribute accepts only "no parent".
    if (parentIndex < 0)
        return parent ? refuse(VLMTr::tr("it has no parent")) : true;
    // No parent is valid for every kind that can have one: the object then stands at the top
    // level.
    if (!parent)
        return true;
    // A project stands for its root action.
    if (parent->entityName() == VLMProjectInfoEntityName && entityName() == VLMTaskEntityName
        && !parent->hasBeenDeletedOrInvalidated())
        parent = static_cast<const VLMProjectInfo*>(parent)->task();
    // The parent was not null above, so this can only be a project whose root action is missing. A
    // deleted project is not replaced by its action and fails the next check instead.
    if (!parent)
        return refuse(VLMTr::tr("the project has no action"));
    // Must come before the walk, because parentIndex belongs to this object's entity and is used
    // to read the parent's reference.
    if (parent->entity() != entity())
        return refuse(VLMTr::tr("it is of another kind"));
    // Still needed after the project check, since an action can be deleted whether it was passed
    // directly or reached through its project.
    if (parent->hasBeenDeletedOrInvalidated())
        return refuse(VLMTr::tr("it was deleted"));
    if (parent == this)
        return refuse(VLMTr::tr("an object cannot contain itself"));
    // Walk up from the parent: meeting this object means the parent lies inside it.
    size_t steps = 0;
    // The walk starts above the parent, which was already compared with this object. If C lies in
    // B and B in A, putting A under C visits B and then A, and is refused.
    for (const TDOObject* up = parent->referenceValue(parentIndex); up; up = up->referenceValue(parentIndex)) {
        if (up == this)
            return refuse(VLMTr::tr("it is inside the object"));
        // Ancestors that already form a loop without this object, such as X in Y and Y in X, would
        // never end the walk. The limit turns that into a refusal at step 1,000,001.
        if (++steps > 1'000'000)
            return refuse(VLMTr::tr("its ancestors form a loop"));
    }
    return true;
}

QString VLMNamedObject::stateNameForActive(bool active)
{
    return active ? QStringLiteral("Active") : QStringLiteral("Inactive");
}

bool VLMNamedObject::matchesStringSearchTerm(const QString& term) const
{
    // The term goes through the same folding as the texts, or accents and case would keep them
    // from matching. It is searched as one piece, so "red car" does not find "car red".
    const QString folded = VLMFoldedForSearch(term.trimmed());
    // A term that is empty after trimming and folding matches every object.
    if (folded.isEmpty())
        return true;
    if (VLMFoldedForSearch(name()).contains(folded))
        return true;
    const QString plain = plainTextNote();
    return !plain.isEmpty() && VLMFoldedForSearch(plain).contains(folded);
}

bool VLMNamedObject::hasHadAnyInterestingChangesIsInQuickEntryContext(bool isInQuickEntryContext) const
{
    if (hasBeenDeletedOrInvalidated())
        return false;
    // A name of nothing but blanks does not count as a change, while an existing note does.
    if (!name().trimmed().isEmpty() || noteExists())
        return true;
    // An attribute the entity lacks gives a negative index, which equals no real attribute's
    // index, so the comparisons in the loop below need no extra guard.
    const int parentIndex = entity()->indexOfAttribute(VLMTreeObjectParent);
    const int inInboxIndex = entity()->indexOfAttribute(VLMTaskInInbox);
    const int styledIndex = VLMStyledNoteAttributeIndex(entity());
    for (const TDOAttribute& a : entity()->attributes()) {
        const int i = a.index;
        // Bookkeeping and place: every new row has them (name and note are judged above).
        if (i == DateAddedIndex || i == DateModifiedIndex || i == RankIndex || i == parentIndex || i == inInboxIndex
            || i == NameIndex || i == NoteIndex || i == styledIndex)
            continue;
        // Any other stored value counts, whatever it is; an attribute added to the entity
        // therefore counts too unless it is listed among the exceptions above.
        if (hasStoredValue(i))
            return true;
    }
    if (parentIndex >= 0) {
        // Children are objects of the same entity whose parent is this one; a child that was
        // deleted no longer counts.
        for (TDOObject* child : objectsReferencing(entity(), parentIndex))
            if (!child->hasBeenDeletedOrInvalidated())
                return true;
    }
    if (!attachmentsOf(this).empty())
        return true;
    // Tag links are looked up separately from the stored attributes above, so they need their own
    // test. In a quick entry context tags alone do not count as a change.
    if (entityName() == VLMTaskEntityName && !isInQuickEntryContext) {
        const auto* task = static_cast<const VLMTask*>(this);
        if (!task->tagLinks().empty())
            return true;
    }
    return false;
}

// ---- display names ----

QString VLMNamedObject::displayStringForEmptyNameOfObject() const { return QStringLiteral("Untitled"); }

QString VLMNamedObject::nameOrEmptyFallback() const
{
    // Trimming serves only the test; a name with visible characters is returned with its outer
    // blanks intact.
    const QString n = name();
    // A name of blanks would show as nothing at all.
    return n.trimmed().isEmpty() ? displayStringForEmptyNameOfObject() : n;
}

// A project is named by its root action, and a project without one reaches the null test and gives
// the fallback. The fallback stands in for a name that is not stored; a stored name comes back as
// it is, even when it is blank.
QString VLMObjectGetDisplayName(const TDOObject* object, const QString& fallback)
{
    if (!object || object->hasBeenDeletedOrInvalidated())
        return fallback;
    if (object->entityName() == VLMProjectInfoEntityName)
        return VLMObjectGetDisplayName(static_cast<const VLMProjectInfo*>(object)->task(), fallback);
    const int index = object->entity()->indexOfAttribute(VLMNamedObjectName);
    if (index < 0 || !object->hasStoredValue(index))
        return fallback;
    return object->storedValue(index).toString();
}

QString VLMFoldedForSearch(const QString& text)
{
    // Decomposition has to come first: a composed "É" is a single letter, and only once split into
    // "E" and its accent can the loop drop the accent. Case folding then gives "e". Compatibility
    // forms open up too, the ligature "ﬁ" becoming "fi", so positions in the result need not match
    // the original text.
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar ch : decomposed) {
        const QChar::Category c = ch.category();
        if (c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining || c == QChar::Mark_Enclosing)
            continue;
        out += ch;
    }
    return out.toCaseFolded();
}
