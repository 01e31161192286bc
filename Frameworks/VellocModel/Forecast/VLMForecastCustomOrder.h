#pragma once
// A day's own order of its forecast rows: the person moves rows within a
// section of one day (today, a day of this week or of the four after it),
// and that section keeps the order from then on.
//
// Each day's orders are one database setting, so they are saved, undone and
// synced like any other: the name "ForecastCustomOrder-<yyyy-MM-dd>", the
// value a dictionary from section kind ("due", "planned", "deferred",
// "tagged") to the persistent identifiers of its actions in order (a project
// by its root action). Rows of the section the order does not name come after
// those it names, in the section's own order (date and time, then outline
// order); identifiers of actions that have left the section are skipped.
// The past and the future span many days and keep no order of their own.
//
// Orders are housekeeping, not content: one whose day lies a week or more
// before today is removed when the database opens
// (VLMForecastDayNode::purgeWeekOldCustomForecastOrdersFromEditingContext).
//
// A stored value is read as outside data: anything but a dictionary of lists
// of identifiers, or a list longer than a section can sensibly hold, is no order.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class VLMEditingContext;
class VLMTask;

struct VLMForecastCustomOrder {
    static constexpr qsizetype maximumEntries = 20000;

    static QString settingNameForDay(const QDate& day);
    // The day a setting name is the order of; none for any other name.
    static std::optional<QDate> dayOfSettingName(const QString& name);

    // The stored order of the day's section (empty: none).
    static QStringList orderForSection(const VLMEditingContext* context, const QDate& day, const QString& sectionKind);
    // Sorts `tasks` (already in the section's own order) by the stored order, stably.
    static void applyOrder(const QStringList& order, std::vector<VLMTask*>& tasks);

    // Moves `moving` (in this order) to just before `before` (none: the end)
    // among `rows`, the section's rows as shown, and stores the result as the
    // section's order (an order that does not change stores nothing). False,
    // with nothing changed, when a moving action is not among the rows or
    // `before` is neither none nor among them. The caller brackets the change
    // in its undo group.
    static bool moveTasks(VLMEditingContext* context, const QDate& day, const QString& sectionKind,
                          const std::vector<VLMTask*>& rows, const std::vector<VLMTask*>& moving, VLMTask* before);

    // Removes the orders of days `weekLength` or more days before `today`;
    // answers how many went.
    static int purgeOrdersBefore(VLMEditingContext* context, const QDate& today, int weekLength);
};
