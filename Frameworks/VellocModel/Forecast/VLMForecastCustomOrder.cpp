// Days' own orders of their forecast rows, kept as database settings.
#include "VellocModel/Forecast/VLMForecastCustomOrder.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMSetting.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"

#include <QHash>
#include <QRegularExpression>
#include <QVariantMap>
#include <algorithm>

namespace {

// dayOfSettingName spells this prefix out again in its pattern, so the two must change together.
const QString prefix = QStringLiteral("ForecastCustomOrder-");

// One setting holds a whole day: a map from section kind to a list of identifiers. A missing
// context, an invalid day or a value that is no map reads as an empty map.
QVariantMap storedOrders(const VLMEditingContext* context, const QDate& day)
{
    const VLMSettingWrapper* settings = context ? context->settingWrapper() : nullptr;
    if (!settings || !day.isValid())
        return {};
    const QVariant value = settings->objectForKey(VLMForecastCustomOrder::settingNameForDay(day));
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

// A stored list as identifiers; none unless every entry is a non-empty string.
std::optional<QStringList> identifiers(const QVariant& value)
{
    // An empty list passes and comes back as an empty order, which differs from none: moveTasks
    // keeps the former and erases the latter.
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    if (list.size() > VLMForecastCustomOrder::maximumEntries)
        return std::nullopt;
    QStringList out;
    out.reserve(list.size());
    for (const QVariant& v : list) {
        if (v.typeId() != QMetaType::QString || v.toString().isEmpty())
            return std::nullopt;
        out << v.toString();
    }
    return out;
}

} // namespace

QString VLMForecastCustomOrder::settingNameForDay(const QDate& day)
{
    return prefix + day.toString(Qt::ISODate);
}

std::optional<QDate> VLMForecastCustomOrder::dayOfSettingName(const QString& name)
{
    static const QRegularExpression shape(QStringLiteral("^ForecastCustomOrder-(\\d{4}-\\d{2}-\\d{2})$"));
    const QRegularExpressionMatch match = shape.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern checks digits only, so 2024-02-30 gets this far and is refused as no real date.
    const QDate day = QDate::fromString(match.captured(1), Qt::ISODate);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QStringList VLMForecastCustomOrder::orderForSection(const VLMEditingContext* context, const QDate& day,
                                                     const QString& sectionKind)
{
    // A section without an entry yields an invalid variant, which identifiers refuses, so absent
    // and damaged orders both end as the empty list that applyOrder ignores.
    return identifiers(storedOrders(context, day).value(sectionKind)).value_or(QStringList());
}

void VLMForecastCustomOrder::applyOrder(const QStringList& order, std::vector<VLMTask*>& tasks)
{
    if (order.isEmpty() || tasks.size() < 2)
        return;
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < order.size(); ++i)
        position.insert(order[i], i); // a repeated identifier: its last place
    // Tasks the order does not name share one position past the end, and the stable sort keeps
    // them as they came. With the order C, A and the tasks A, B, C, D the positions are 1, 2, 0,
    // 2, giving C, A, B, D.
    const qsizetype unnamed = order.size();
    std::stable_sort(tasks.begin(), tasks.end(), [&](const VLMTask* a, const VLMTask* b) {
        return position.value(a->persistentIdentifier(), unnamed) < position.value(b->persistentIdentifier(), unnamed);
    });
}

// Builds the section's full new order from rows and stores it. False means the request was
// refused; true covers both a stored order and a move that changes nothing. A null before puts the
// tasks at the end.
bool VLMForecastCustomOrder::moveTasks(VLMEditingContext* context, const QDate& day, const QString& sectionKind,
                                       const std::vector<VLMTask*>& rows, const std::vector<VLMTask*>& moving,
                                       VLMTask* before)
{
    VLMSettingWrapper* settings = context ? context->settingWrapper() : nullptr;
    if (!settings || !day.isValid() || sectionKind.isEmpty() || moving.empty())
        return false;
    const auto inRows = [&](const VLMTask* t) { return std::find(rows.begin(), rows.end(), t) != rows.end(); };
    if (!std::all_of(moving.begin(), moving.end(), inRows) || (before && !inRows(before)))
        return false;
    std::vector<VLMTask*> order;
    for (VLMTask* t : rows)
        if (std::find(moving.begin(), moving.end(), t) == moving.end())
            order.push_back(t);
    // Moving a row before itself puts it before the next row that stays.
    auto beforeIt = rows.end();
    // With rows A, B, C, D, moving B and C before B skips on to D, so the result equals rows and
    // nothing is written. If no staying row follows, the tasks go to the end.
    if (before) {
        beforeIt = std::find(rows.begin(), rows.end(), before);
        while (beforeIt != rows.end() && std::find(moving.begin(), moving.end(), *beforeIt) != moving.end())
            ++beforeIt;
    }
    auto at = beforeIt == rows.end() ? order.end() : std::find(order.begin(), order.end(), *beforeIt);
    // The moved tasks land in the sequence given, not in row order: moving C, A before D in A, B,
    // C, D gives B, C, A, D. Repeats are dropped so that no task is listed twice.
    std::vector<VLMTask*> unique;
    for (VLMTask* t : moving)
        if (std::find(unique.begin(), unique.end(), t) == unique.end())
            unique.push_back(t);
    order.insert(at, unique.begin(), unique.end());
    if (order == rows)
        return true; // dropped where it was: nothing to keep

    QVariantList list;
    for (const VLMTask* t : order)
        list << t->persistentIdentifier();
    // The setting is written as a whole, so the day's other sections are read first and carried
    // over. This section's list is replaced: identifiers stored earlier that are not among rows
    // lose their place.
    QVariantMap orders = storedOrders(context, day);
    // Entries that are not orders (a newer version's, or damaged) are dropped with this write.
    for (auto it = orders.begin(); it != orders.end();) {
        if (!identifiers(it.value()))
            it = orders.erase(it);
        else
            ++it;
    }
    orders.insert(sectionKind, list);
    settings->setPersistentObjectForKey(orders, settingNameForDay(day));
    return true;
}

// With a week of 7 and today the 15th, the oldest day kept is the 9th, so the 8th and earlier go.
// A length below 1 counts as 1, which keeps today. Later days are untouched, and the result is the
// number of settings removed.
int VLMForecastCustomOrder::purgeOrdersBefore(VLMEditingContext* context, const QDate& today, int weekLength)
{
    VLMSettingWrapper* settings = context ? context->settingWrapper() : nullptr;
    if (!settings || !today.isValid())
        return 0;
    // A week old: the day a week before today, and every day before it.
    const QDate oldestKept = today.addDays(1 - std::max(weekLength, 1));
    // Names are collected before anything is removed, so the loop does not walk the registered
    // settings while they change.
    QStringList names;
    for (TDOObject* object : context->registeredObjects(VLMSettingEntityName)) {
        const QString& name = object->persistentIdentifier();
        if (const std::optional<QDate> day = dayOfSettingName(name); day && *day < oldestKept)
            names << name;
    }
    // The names differ only in their ISO dates, so sorting removes the oldest day first, whatever
    // order the objects came in.
    names.sort();
    for (const QString& name : names)
        settings->removeObjectForKey(name);
    return int(names.size());
}
