// The anonymized copy of a database (see the header).
#include "VellocModel/Attachments/VLMAnonymizer.h"

#include "TesselFoundation/VLXMLIdentifier.h"
#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/VLMErrors.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Notes/VLMNoteXML.h"
#include "VellocModel/Store/VLMXMLDataStore.h"
#include "VellocModel/VLMTr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The path goes into the user info beside the description, so a caller can find the file without
// parsing the message.
platform::Error anonymizeError(const QString& description, const QString& path)
{
    return platform::Error::make(VLMErrorDomain, VLMErrorAnonymizeFailed, description).withUserInfoValue(VLMErrorFilePathKey, path);
}

QString localPath(const QString& url)
{
    // Both forms end as an absolute path, which the parent folder and the temporary name are later
    // derived from. An empty path stays empty, so anonymize can refuse it before doing anything
    // else.
    const QString path = url.startsWith(QLatin1String("file:")) ? QUrl(url).toLocalFile() : url;
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

// Strings that describe structure, not content: kept as they are.
bool isStructuralString(const QString& entity, const QString& key)
{
    // These task strings are copied verbatim. A task string missing from the set has its letters
    // and digits replaced, so a new attribute holding a rule or a policy has to be added here to
    // survive the copy.
    static const QSet<QString> task = {VLMTaskRepetitionRule,        VLMTaskRepetitionAnchorDateKey, VLMTaskRepetitionMethod,
                                       VLMTaskDueDateAlarmPolicy,    VLMTaskDeferDateAlarmPolicy,    VLMTaskPlannedDateAlarmPolicy,
                                       VLMTaskLatestTimeToStartAlarmPolicy};
    if (entity == VLMTaskEntityName)
        return task.contains(key);
    if (entity == VLMProjectInfoEntityName)
        return key == VLMProjectInfoStatus || key == VLMProjectInfoReviewRepetitionString;
    if (entity == VLMContextEntityName)
        return key == VLMStatusKey;
    if (entity == VLMAlarmEntityName)
        return key == VLMAlarmKind;
    // Strings of other entities count as content, which makes replacement the default for an
    // entity added later.
    return false;
}

bool isCoordinate(const QString& entity, const QString& key)
{
    // The entity is compared as well as the key, so an attribute with the same name on another
    // entity keeps its value.
    return entity == VLMContextEntityName && (key == VLMContextLatitude || key == VLMContextLongitude || key == VLMContextAltitude);
}

// A URL keeps its scheme; everything after it is shaped.
QString anonymizedURL(const QString& url)
{
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return VLMAnonymizer::anonymizedString(url);
    return url.left(colon + 1) + VLMAnonymizer::anonymizedString(url.mid(colon + 1));
}

// Property lists keep their keys, numbers, dates and flags; texts and data are replaced.
QVariant anonymizedPropertyList(const QVariant& value)
{
    // Maps and lists call back into this function for their values, so a text nested inside
    // several of them is still reached. Data becomes zero bytes of the same length.
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QVariantMap out;
        const QVariantMap in = value.toMap();
        for (auto it = in.constBegin(); it != in.constEnd(); ++it)
            out.insert(it.key(), anonymizedPropertyList(it.value()));
        return out;
    }
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant& v : value.toList())
            out.push_back(anonymizedPropertyList(v));
        return out;
    }
    case QMetaType::QString:
        return VLMAnonymizer::anonymizedString(value.toString());
    case QMetaType::QByteArray:
        return QByteArray(value.toByteArray().size(), '\0');
    default:
        return value;
    }
}

// The styled note with its text, links and linked files shaped; empty when it cannot be read.
QString anonymizedStyledNote(const QString& xml)
{
    // The note is parsed and rebuilt run by run instead of being shaped as XML text, which would
    // also turn the element names into "xxxx".
    VLMNamedObjectNoteTextStorage storage;
    if (!VLMNoteXMLRead(xml, &storage))
        return QString();
    VLMNamedObjectNoteTextStorage out(storage.baseStyle());
    for (const auto& run : storage.runs()) {
        VLMNoteTextAttributes attributes = run.attributes;
        if (!attributes.linkURL.isEmpty())
            attributes.linkURL = anonymizedURL(attributes.linkURL);
        // A run is either text or one attachment. Text is shaped from its own slice of the storage
        // string, while an attachment is appended as an object, so its placeholder character is
        // not written a second time as text.
        if (run.attachment.isNull()) {
            out.appendText(VLMAnonymizer::anonymizedString(storage.string().mid(run.location, run.length)), attributes);
        } else {
            VLMNoteAttachment attachment = run.attachment;
            if (!attachment.externalURL.isEmpty())
                attachment.externalURL = anonymizedURL(attachment.externalURL);
            out.appendAttachment(attachment, attributes);
        }
    }
    QString result;
    // A failed write gives the same empty result as a failed read, and the caller then stores no
    // note at all instead of falling back to the original.
    return VLMNoteXMLFromTextStorage(out, &result) ? result : QString();
}

// Returns 0 on success and the errno value otherwise, so the caller can tell an occupied
// destination from other failures.
int renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    // The kernel checks for an existing target and renames in one step, so a target that appears
    // at the last moment gives EEXIST and is left as it was.
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
#else
    if (QFileInfo::exists(to))
        return EEXIST;
    return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
#endif
}

} // namespace

VLMAnonymizer::VLMAnonymizer(const QString& sourceURL, const QString& destinationURL)
    : source_(localPath(sourceURL)), destination_(localPath(destinationURL))
{
}

QString VLMAnonymizer::anonymizedString(const QString& text)
{
    // For example, "Call Bob, 14:30" becomes "Xxxx Xxx, 00:00". The result can be shorter than the
    // input, because a character stored as a surrogate pair becomes a single "x".
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A pair is joined and its second half skipped, so it is classified once as a whole
        // character. A lone surrogate stays as it is and ends up as "x".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // The attachment character marks where a file sits in a note's text, so it is structure
        // and stays. ASCII white space and line breaks pass through the first half of the test.
        const bool keep = (c < 0x80 && !QChar::isLetterOrNumber(c)) || c == VLMNamedObjectNoteTextStorage::AttachmentCharacter;
        if (keep)
            out.append(QChar(char16_t(c)));
        else if (QChar::isDigit(c))
            out.append(QLatin1Char('0'));
        else if (QChar::isUpper(c) || QChar::isTitleCase(c))
            out.append(QLatin1Char('X'));
        else
            out.append(QLatin1Char('x'));
    }
    return out;
}

// All refusals about paths come first, while nothing has been written. The source is then opened
// read-only, a complete copy is built under a temporary name, and a rename gives it its final name
// as the last change.
bool VLMAnonymizer::anonymize(platform::Error* outError)
{
    if (source_.isEmpty() || destination_.isEmpty())
        return platform::setError(outError, anonymizeError(VLMTr::tr("No database or no destination was given to anonymize."),
                                                           source_));
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    const QFileInfo destination(destination_);
    if (destination.exists() || destination.isSymLink())
        return platform::setError(outError, anonymizeError(VLMTr::tr("“%1” already exists; the anonymized copy is never written over anything.")
                                                               .arg(destination_),
                                                           destination_));
    // Canonical paths resolve symbolic links, so a destination that reaches into the source
    // through a link is also found. The parent is resolved because the destination itself does not
    // exist yet.
    const QString canonicalSource = QFileInfo(source_).canonicalFilePath();
    const QString destinationParent = destination.absolutePath();
    const QString canonicalParent = QFileInfo(destinationParent).canonicalFilePath();
    // The added slash keeps siblings apart: with the source "/a/db", the parent "/a/db2" is
    // accepted and "/a/db/x" is refused. An empty canonical source is skipped, since its prefix
    // would be a bare "/" matching every absolute path; a missing source is reported when
    // attaching fails.
    if (!canonicalSource.isEmpty() && (canonicalParent == canonicalSource || canonicalParent.startsWith(canonicalSource + QLatin1Char('/'))))
        return platform::setError(outError, anonymizeError(VLMTr::tr("The anonymized copy cannot be written inside “%1”.").arg(source_),
                                                           destination_));
    if (canonicalParent.isEmpty() || !QFileInfo(canonicalParent).isDir())
        return platform::setError(outError, anonymizeError(VLMTr::tr("The folder of “%1” does not exist.").arg(destination_),
                                                           destination_));

    // Read through a store that never writes.
    VLMXMLDataStore source;
    // Set before attaching, so the source is already read-only when it is opened.
    source.setReadOnly(true);
    platform::Error error;
    VLMDataStoreAttachStatus status;
    // Nothing has been created at this point, so this failure returns directly and needs no
    // cleanup.
    if (!source.attachToExistingFileAtAbsoluteURL(source_, true, &status, &error))
        return platform::setError(outError, anonymizeError(VLMTr::tr("“%1” cannot be anonymized: %2").arg(source_, error.localizedDescription()),
                                                           source_)
                                                .withUnderlyingError(error));
    source.editingContext()->setSchedulesTimeBoundaries(false);

    // The temporary name lies in the destination's own folder because a rename cannot cross file
    // systems. The random identifier keeps two runs with the same destination from sharing a name.
    const QString temp = destinationParent + QLatin1Char('/') + VLMPackage::temporaryPrefix + VLXMLCreateID() + QLatin1Char('-')
                       + destination.fileName();
    VLMXMLDataStore copy;
    // Failures from here until the copy is saved go through this: it closes the copy before
    // deleting its folder, then wraps the cause in an error that names the destination.
    auto fail = [&](const platform::Error& underlying, const QString& what) {
        copy.documentClosed();
        QDir(temp).removeRecursively();
        return platform::setError(outError, anonymizeError(what, destination_).withUnderlyingError(underlying));
    };
    const QString writeFailure = VLMTr::tr("The anonymized copy of “%1” could not be written to “%2”.").arg(source_, destination_);
    if (!copy.attachToNewFileAtAbsoluteURL(temp, &error))
        return fail(error, writeFailure);
    // Compression and capabilities are carried over before the first object is inserted, so the
    // transaction saved at the end is written under the same settings as the source.
    copy.setCompressesTransactions(source.compressesTransactions());
    const QStringList capabilities(source.capabilityNames().begin(), source.capabilityNames().end());
    if (!capabilities.isEmpty() && !copy.enableCapabilitiesNamed(capabilities, &error))
        return fail(error, writeFailure);

    VLMEditingContext* from = source.editingContext();
    VLMEditingContext* to = copy.editingContext();
    to->setAutomaticallyProcessesPendingChanges(false);
    to->setSchedulesTimeBoundaries(false);

    // Identifiers stay: they carry nothing of the owner's and keep references as they were.
    QHash<TDOObject*, TDOObject*> copies;
    // First pass: every object is created with no values copied yet. References are filled in by
    // the second pass, when each counterpart is already in the table, so the order of entities
    // does not matter and cycles are no problem.
    for (const auto& entity : from->model()->entities())
        for (TDOObject* o : from->registeredObjects(entity->name())) {
            TDOObject* c = to->insertNewObjectForEntityForName(entity->name(), o->persistentIdentifier(), &error);
            if (!c)
                return fail(error, writeFailure);
            copies.insert(o, c);
        }

    QHash<QString, QString> emptyFiles; // original data identifier → the empty file standing for it
    for (auto it = copies.constBegin(); it != copies.constEnd(); ++it) {
        TDOObject* o = it.key();
        TDOObject* c = it.value();
        const QString& entity = o->entityName();
        const int styledNote = VLMStyledNoteAttributeIndex(o->entity());
        for (const TDOAttribute& a : o->entity()->attributes()) {
            // The two dates wait for the last loop. An attribute without a stored value is
            // skipped, so the copy keeps whatever the insertion gave it.
            if (a.index == VLMObject::DateAddedIndex || a.index == VLMObject::DateModifiedIndex || !o->hasStoredValue(a.index))
                continue;
            const QVariant& value = o->storedValue(a.index);
            // The original value is the default, which is how numbers, flags, dates and attachment
            // sizes pass unchanged. The special branches must stay ahead of the general String
            // branch, which would otherwise treat a styled note or a data identifier as ordinary
            // text.
            QVariant result = value;
            if (a.type == TDOAttributeType::Reference) {
                // The reference is redirected to the counterpart in the copy; storing the original
                // pointer would tie the copy to objects of the source's context.
                TDOObject* d = o->referenceValue(a.index);
                result = TDOObject::referenceVariant(copies.value(d));
            } else if (entity == VLMAttachmentEntityName && a.index == VLMAttachment::DataIdentifierIndex) {
                const QString id = value.toString();
                // The first attachment with a given identifier stores the empty file and later
                // ones reuse the result, so two attachments that shared one file still name the
                // same one.
                if (!emptyFiles.contains(id)) {
                    const std::optional<QString> stored = copy.storeAttachmentData(QByteArray(), &error);
                    if (!stored)
                        return fail(error, writeFailure);
                    emptyFiles.insert(id, *stored);
                }
                result = emptyFiles.value(id);
            } else if (entity == VLMAttachmentEntityName && a.index == VLMAttachment::NameIndex) {
                const QString shaped = anonymizedString(value.toString());
                // The test runs on the shaped name, because that is the one the copy will hold. A
                // name that does not pass gives way to a fixed one.
                result = VLMAttachment::isSafeFileName(shaped) ? shaped : QStringLiteral("xxxxxx");
            } else if (a.index == styledNote) {
                const QString note = anonymizedStyledNote(value.toString());
                // A note that could not be read or rebuilt becomes a null value, so the original
                // XML does not reach the copy.
                result = note.isEmpty() ? QVariant() : QVariant(note);
            } else if (a.type == TDOAttributeType::String) {
                if (!isStructuralString(entity, a.name))
                    result = anonymizedString(value.toString());
            } else if (a.type == TDOAttributeType::PropertyList) {
                result = anonymizedPropertyList(value);
            } else if (a.type == TDOAttributeType::Double && isCoordinate(entity, a.name)) {
                result = 0.0;
            }
            c->setStoredValue(a.index, result);
        }
    }
    // Last: every other change stamps the modification date.
    for (auto it = copies.constBegin(); it != copies.constEnd(); ++it) {
        // Both dates are taken from the original, replacing what the insertions and value changes
        // above left in the copy.
        for (int index : {int(VLMObject::DateAddedIndex), int(VLMObject::DateModifiedIndex)})
            if (it.key()->hasStoredValue(index))
                it.value()->setStoredValue(index, it.key()->storedValue(index));
    }
    if (!copy.saveTransaction(&error))
        return fail(error, writeFailure);
    // The copy is attached under the temporary path, so it is closed before that path is renamed
    // away.
    copy.documentClosed();
    source.documentClosed();

    // The destination may have appeared since the first check. A rename onto it can report EEXIST,
    // or ENOTEMPTY for a folder with contents, and both get the "already exists" message. Both
    // stores are closed by now, so only the temporary folder is left to remove.
    if (const int err = renameWithoutReplacing(temp, destination_); err != 0) {
        QDir(temp).removeRecursively();
        return platform::setError(outError, anonymizeError(err == EEXIST || err == ENOTEMPTY
                                                               ? VLMTr::tr("“%1” already exists; the anonymized copy is never written over anything.")
                                                                     .arg(destination_)
                                                               : VLMTr::tr("The anonymized copy could not be moved to “%1”: %2.")
                                                                     .arg(destination_, QString::fromLocal8Bit(std::strerror(err))),
                                                           destination_));
    }
    // The new name is an entry of the parent folder, so that folder is synced, and only after the
    // rename has succeeded.
    VLMPackage::syncDirectory(destinationParent);
    return true;
}
