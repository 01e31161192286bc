#include "VellocModel/Trees/VLMStateRestoringObject.h"

#include <QMetaType>
#include <QVariantList>

namespace {

// A list of strings as we write it (QStringList) or as a property list reads
// it back (a list whose every entry is a string). QVariant's own conversions
// are not used: they would take a lone string, or numbers, for such a list.
std::optional<QStringList> stringList(const QVariant& value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList strings;
    const QVariantList list = value.toList();
    strings.reserve(list.size());
    for (const QVariant& entry : list) {
        if (entry.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.push_back(entry.toString());
    }
    return strings;
}

} // namespace

std::optional<QStringList> VLMRestorableStateStringList(const QVariantMap& state, const QString& key)
{
    const auto it = state.constFind(key);
    if (it == state.constEnd())
        return QStringList();
    return stringList(*it);
}

std::optional<QVariantList> VLMRestorableStateListOfStringLists(const QVariantMap& state, const QString& key)
{
    const auto it = state.constFind(key);
    if (it == state.constEnd())
        return QVariantList();
    if (it->typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QVariantList lists;
    const QVariantList entries = it->toList();
    lists.reserve(entries.size());
    for (const QVariant& entry : entries) {
        std::optional<QStringList> strings = stringList(entry);
        if (!strings)
            return std::nullopt;
        lists.push_back(*strings);
    }
    return lists;
}
