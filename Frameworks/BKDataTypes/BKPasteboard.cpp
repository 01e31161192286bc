/*
 * Answers questions about types and data from the item list that a pasteboard's items() returns,
 * and implements the in-memory pasteboard and the pasteboard errors. Lookups walk the items in
 * order, so the first item holding a type supplies its data.
 */
#include "BKDataTypes/BKPasteboard.h"

#include "BKDataTypes/BKTr.h"

BKPasteboard::~BKPasteboard() = default;

QStringList BKPasteboard::types() const
{
    QStringList types;
    for (const platform::PasteboardItem& item : items())
        for (const QString& type : item.types())
            if (!types.contains(type))
                types.append(type);
    return types;
}

// The caller's order is the preference: asked for {B, A} on a pasteboard holding A and B, it
// answers B.
QString BKPasteboard::availableTypeFromArray(const QStringList& types) const
{
    const QStringList held = this->types();
    for (const QString& type : types)
        if (held.contains(type))
            return type;
    return {};
}

QByteArray BKPasteboard::dataForType(const QString& type) const
{
    for (const platform::PasteboardItem& item : items())
        if (item.types().contains(type))
            return item.dataForType(type);
    return {};
}

// A type nobody holds and a held but empty text both give an empty string; availableTypeFromArray
// tells them apart.
QString BKPasteboard::stringForType(const QString& type) const
{
    return QString::fromUtf8(dataForType(type));
}

bool BKMemoryPasteboard::writeItems(const QList<platform::PasteboardItem>& items)
{
    items_ = items;
    ++changeCount_;
    return true;
}

// Clearing counts as a change too, even when there was nothing to clear.
void BKMemoryPasteboard::clearContents()
{
    items_.clear();
    ++changeCount_;
}

BKDraggingInfo::~BKDraggingInfo() = default;

bool BKSetPasteboardError(platform::Error* outError, BKPasteboardErrorCode code)
{
    if (!outError)
        return false;
    QString description;
    switch (code) {
    case BKErrorNothingToPaste: description = BKTr::tr("There is nothing on the clipboard that can be pasted here."); break;
    case BKErrorCannotWriteToPasteboard: description = BKTr::tr("The selected rows cannot be copied in the form asked for."); break;
    case BKErrorPasteboardDataUnreadable: description = BKTr::tr("The data on the clipboard is damaged or in a form that cannot be read."); break;
    }
    return platform::setError(outError, platform::Error::make(BKErrorDomain, code, description));
}
