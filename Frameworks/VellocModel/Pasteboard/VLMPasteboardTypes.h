#pragma once
// The pasteboard types of the database's own objects. Each is a
// reverse-domain type name; PlatformUI carries it as a MIME type.
//
// - items: a document of copied objects with everything they contain
//   (VLMPasteboardItems.h), read back into this or another database;
// - dragged tasks: the persistent identifiers of dragged rows, for drop
//   targets of this process (the nodes themselves come from the drag source);
// - tag reference / tag XML: a tag chip's reference and its small tag
//   document (the same types the row's tag chips write).

#include "Platform/Error.h"
#include "Platform/PasteboardItem.h"

#include <QString>
#include <QStringList>

inline const QString VLMPasteboardItemsType = platform::ReverseDomainPrefix + QStringLiteral(".velloc.pboard.items.v1");
inline const QString DraggedTasksPboardType = platform::ReverseDomainPrefix + QStringLiteral(".velloc.pboard.dragged-tasks.v1");

class VLMPasteboardTypes {
public:
    static QString itemsType() { return VLMPasteboardItemsType; }
    static QString draggedTasksType() { return DraggedTasksPboardType; }
    static QString tagReferenceType() { return platform::customPasteboardType(QStringLiteral(".tag-reference")); }
    static QString tagXMLContentsType() { return platform::customPasteboardType(QStringLiteral(".tag-xml")); }

    // The types a copy of database objects is read back from, most faithful
    // first: our items, then plain text (read as TaskPaper).
    static QStringList readableTypes() { return {itemsType(), platform::PasteboardTypeString}; }
};
