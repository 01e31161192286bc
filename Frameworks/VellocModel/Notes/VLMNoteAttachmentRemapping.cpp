/*
 * Reads the XML into a text storage, rebuilds it run by run into a second storage with the same
 * base style, and writes that one back out only if a lookup in the map hit.
 */
#include "VellocModel/Notes/VLMNoteAttachmentRemapping.h"

#include "VellocModel/Notes/VLMNoteText.h"
#include "VellocModel/Notes/VLMNoteXML.h"

QString VLMNoteXMLWithRemappedAttachments(const QString& xml, const QHash<QString, QString>& newIdentifiers)
{
    if (newIdentifiers.isEmpty())
        return xml;
    VLMNamedObjectNoteTextStorage storage;
    if (!VLMNoteXMLRead(xml, &storage))
        return xml;
    bool changed = false;
    VLMNamedObjectNoteTextStorage remapped(storage.baseStyle());
    for (const auto& run : storage.runs()) {
        if (run.attachment.isNull()) {
            remapped.appendText(storage.string().mid(run.location, run.length), run.attributes);
            continue;
        }
        VLMNoteAttachment attachment = run.attachment;
        if (const auto it = newIdentifiers.constFind(attachment.archiveIdentifier); it != newIdentifiers.constEnd()) {
            attachment.archiveIdentifier = *it;
            changed = true;
        }
        remapped.appendAttachment(attachment, run.attributes);
    }
    QString out;
    // With no hit the caller's own string goes back instead of a rewritten one; a failed write
    // falls back to it too.
    if (!changed || !VLMNoteXMLFromTextStorage(remapped, &out))
        return xml;
    return out;
}
