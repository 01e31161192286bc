/*
 * Looks up a pasteboard item's typed representations, decoding text from UTF-8, and builds custom
 * type names from a common prefix.
 */
#include "Platform/PasteboardItem.h"

#include "Platform/Error.h"

namespace platform {

QString customPasteboardType(const QString& suffix) { return ReverseDomainPrefix + suffix; }

QString PasteboardItem::stringForType(const QString& type) const
{
    auto it = data_.constFind(type);
    return it == data_.constEnd() ? QString() : QString::fromUtf8(*it);
}

QString PasteboardItem::availableTypeFromArray(const QStringList& types) const
{
    // The caller's order decides, not the map's.
    for (const QString& t : types)
        if (data_.contains(t))
            return t;
    return {};
}

} // namespace platform
