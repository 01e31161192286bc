#pragma once
// A styled note copied onto another object whose attachments got new
// identifiers (an import, a paste): the same XML with each attachment run
// renamed through the map. Runs the map does not name keep theirs; XML that
// cannot be read, or that names no attachment of the map, comes back as it
// was (the plain note still shows its text).

#include <QHash>
#include <QString>

QString VLMNoteXMLWithRemappedAttachments(const QString& xml, const QHash<QString, QString>& newIdentifiers);
