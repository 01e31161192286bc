/*
 * Reads a tree of rules from a property list, compiles it to a predicate and finds when the clock
 * alone may next change its answer. parseNode() checks each level and turns what it cannot read
 * into an Unknown node that keeps the original list, so it can be written back unchanged. Such a
 * node makes every aggregate above it inapplicable, and predicate() then matches nothing. Rules
 * put together in code go through aggregate(), which builds the same nodes. A node does not change
 * once its rule is made, so copies of a rule share it.
 */
#include "VellocModel/Perspectives/VLMPerspectiveRule.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/Fetching/VLMPerspectiveFilters.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"


#include <QHash>

#include <limits>

namespace {

using Type = VLMPerspectiveRule::Type;

// The stored type is tested, not whether a conversion works: QVariant would also turn the string
// "3", the double 3.0 or true into a number, and malformed rules would pass.
bool isInteger(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt || id == QMetaType::ULongLong;
}
bool isString(const QVariant& v) { return v.metaType().id() == QMetaType::QString; }
bool isMap(const QVariant& v) { return v.metaType().id() == QMetaType::QVariantMap; }
// A QStringList counts too, since toList() converts it.
bool isList(const QVariant& v) { return v.metaType().id() == QMetaType::QVariantList || v.metaType().id() == QMetaType::QStringList; }
// Only a bool will do; the integer 1 is refused.
bool isTrue(const QVariant& v) { return v.metaType().id() == QMetaType::Bool && v.toBool(); }

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// ---- dates ----

enum class Relation { Today, Yesterday, Tomorrow, Next, Last, Before, After, Between, None };
enum class Unit { Day, Week, Month };

// A moment given by a rule: a date alone stands for its whole local day.
struct Bound {
    QDateTime moment; // a date-time, or the start of the day
    bool wholeDay = false;
    // Set only when wholeDay is; matches() needs it to find where the following day starts.
    QDate day;
};

// A QDateTime is taken as an exact moment, even at midnight; only a text holding a date alone
// stands for a whole day.
std::optional<Bound> boundFromValue(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDateTime && v.toDateTime().isValid())
        return Bound{v.toDateTime(), false, {}};
    if (!isString(v))
        return std::nullopt;
    const QString s = v.toString().trimmed();
    // A plain ISO date has ten characters, so the length tells it from a date-time. Ten characters
    // that are not a valid date are refused and not tried as a date-time.
    if (s.size() == 10) {
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid())
            return std::nullopt;
        return Bound{d.startOfDay(), true, d};
    }
    // A text without an offset is read as local time, one with an offset as that exact moment.
    const QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!t.isValid() || t.date().year() < 1 || t.date().year() > 9999)
        return std::nullopt;
    return Bound{t, false, {}};
}

// A negative amount counts backwards, as the "last" relation needs. addMonths() keeps to the end
// of a shorter month: 31 January and one month gives the last day of February. parseDate() limits
// the amount to 1000, so the cast to int loses nothing.
QDate addUnits(const QDate& day, qint64 amount, Unit unit)
{
    switch (unit) {
    case Unit::Day: return day.addDays(amount);
    case Unit::Week: return day.addDays(amount * 7);
    case Unit::Month: return day.addMonths(int(amount));
    }
    return day;
}

// The key of the date a field names (the effective one where an action inherits it).
QString keyForField(const QString& field)
{
    if (field == QLatin1String("defer")) return VLMTaskEffectiveDateToStart;
    if (field == QLatin1String("planned")) return VLMTaskEffectiveDatePlanned;
    if (field == QLatin1String("due")) return VLMTaskEffectiveDateDue;
    if (field == QLatin1String("completed")) return VLMTaskEffectiveDateCompleted;
    if (field == QLatin1String("added")) return VLMDatedObjectDateAdded;
    if (field == QLatin1String("changed")) return VLMDatedObjectDateModified;
    return {};
}

// Has to cover the keys keyForField() returns. The last line answers for the modification date, so
// a key added there without a line here would be read as that date.
QDateTime dateOfTask(const VLMTask* task, const QString& key)
{
    if (key == VLMTaskEffectiveDateToStart) return task->effectiveDateToStart();
    if (key == VLMTaskEffectiveDatePlanned) return task->effectiveDatePlanned();
    if (key == VLMTaskEffectiveDateDue) return task->effectiveDateDue();
    if (key == VLMTaskEffectiveDateCompleted) return task->effectiveDateCompleted();
    if (key == VLMDatedObjectDateAdded) return task->dateAdded();
    return task->dateModified();
}

// A date rule after parseDate() has checked it. The amount and unit count for Next and Last only,
// start for Before, After and Between, and end for Between alone. It is a plain value, so a
// predicate can carry its own copy.
struct DateRule {
    QString field;
    QString key;
    Relation relation = Relation::None;
    QString relationName;
    qint64 amount = 0;
    Unit unit = Unit::Day;
    QString unitName;
    Bound start, end;

    // The other relations compare with fixed moments or with no date at all, so their answer
    // changes only when the object does.
    bool dependsOnTime() const
    {
        return relation == Relation::Today || relation == Relation::Yesterday || relation == Relation::Tomorrow
            || relation == Relation::Next || relation == Relation::Last;
    }
    // These windows have one edge at the present moment, which moves all the time; those of today,
    // yesterday and tomorrow move only at midnight. The same two relations are the ones that take
    // an amount and a unit.
    bool reachesNow() const { return relation == Relation::Next || relation == Relation::Last; }

    bool matches(const QDateTime& date, const QDateTime& now) const
    {
        // A missing date matches None and nothing else, so "before" does not pick up actions
        // without a date.
        if (relation == Relation::None)
            return !date.isValid();
        if (!date.isValid())
            return false;
        // The days are local calendar days, and their limits come from startOfDay() instead of
        // adding 24 hours, so a day with a clock change of 23 or 25 hours is still covered
        // exactly.
        const QDate today = now.toLocalTime().date();
        switch (relation) {
        case Relation::Today: return date >= today.startOfDay() && date < today.addDays(1).startOfDay();
        case Relation::Yesterday: return date >= today.addDays(-1).startOfDay() && date < today.startOfDay();
        case Relation::Tomorrow: return date >= today.addDays(1).startOfDay() && date < today.addDays(2).startOfDay();
        // On the 10th at 15:00, "next 3 day" runs from 15:00 up to but not including the start of
        // the 14th: the rest of today and three whole days.
        case Relation::Next: return date >= now && date < addUnits(today, amount, unit).addDays(1).startOfDay();
        // The mirror of Next: on the 10th at 15:00, "last 3 day" runs from the start of the 7th up
        // to 15:00, both included.
        case Relation::Last: return date >= addUnits(today, -amount, unit).startOfDay() && date <= now;
        case Relation::Before: return date < start.moment;
        // After the whole 10th begins with the start of the 11th; after an exact moment leaves
        // that moment itself out.
        case Relation::After: return start.wholeDay ? date >= start.day.addDays(1).startOfDay() : date > start.moment;
        case Relation::Between:
            // Both ends are included: from the 10th to the 12th accepts everything before the
            // start of the 13th. An end earlier than the start matches nothing.
            return date >= start.moment && (end.wholeDay ? date < end.day.addDays(1).startOfDay() : date <= end.moment);
        case Relation::None: break;
        }
        return false;
    }

    // Names the relation and not the limits worked out from it, so the text of "NEXT 3 day" stays
    // the same while the window moves.
    QString format() const
    {
        QString text = key + QLatin1Char(' ') + relationName.toUpper();
        if (reachesNow())
            text += QStringLiteral(" %1 %2").arg(amount).arg(unitName);
        if (relation == Relation::Before || relation == Relation::After || relation == Relation::Between)
            text += QLatin1Char(' ') + TDOPredicateFormatValue(start.moment);
        if (relation == Relation::Between)
            text += QLatin1Char(' ') + TDOPredicateFormatValue(end.moment);
        return text;
    }
};

// Parses a date rule's value; a problem text when it has the wrong form.
QString parseDate(const QVariant& value, DateRule* out)
{
    // Stops at the first problem and may leave out half filled; the caller then throws the node
    // away.
    if (!isMap(value))
        return QStringLiteral("the value is not a dictionary");
    const QVariantMap m = value.toMap();
    // Grows with the relation below, so a key is accepted only where it has a meaning: an amount
    // beside "today" is refused.
    QStringList allowed{QStringLiteral("field"), QStringLiteral("relation")};
    const QVariant field = m.value(QStringLiteral("field"));
    out->field = field.toString();
    // A field that is not a string gets an empty key and fails the next test together with the
    // unknown names.
    out->key = isString(field) ? keyForField(out->field) : QString();
    if (out->key.isEmpty())
        return QStringLiteral("field %1 is not known").arg(quoted(field.toString()));
    const QVariant relation = m.value(QStringLiteral("relation"));
    const QString r = relation.toString();
    out->relationName = r;
    static const QHash<QString, Relation> relations = {
        {QStringLiteral("today"), Relation::Today},   {QStringLiteral("yesterday"), Relation::Yesterday},
        {QStringLiteral("tomorrow"), Relation::Tomorrow}, {QStringLiteral("next"), Relation::Next},
        {QStringLiteral("last"), Relation::Last},     {QStringLiteral("before"), Relation::Before},
        {QStringLiteral("after"), Relation::After},   {QStringLiteral("between"), Relation::Between},
        {QStringLiteral("none"), Relation::None},
    };
    if (!isString(relation) || !relations.contains(r))
        return QStringLiteral("relation %1 is not known").arg(quoted(r));
    out->relation = relations.value(r);
    if (out->reachesNow()) {
        allowed << QStringLiteral("amount") << QStringLiteral("unit");
        const QVariant amount = m.value(QStringLiteral("amount"));
        // A missing amount is an invalid variant and fails the type test, so no default is
        // assumed.
        if (!isInteger(amount) || amount.toLongLong() < 1 || amount.toLongLong() > 1000)
            return QStringLiteral("amount is not a whole number from 1 to 1000");
        out->amount = amount.toLongLong();
        const QVariant unit = m.value(QStringLiteral("unit"));
        out->unitName = unit.toString();
        if (!isString(unit))
            return QStringLiteral("unit is missing");
        if (out->unitName == QLatin1String("day")) out->unit = Unit::Day;
        else if (out->unitName == QLatin1String("week")) out->unit = Unit::Week;
        else if (out->unitName == QLatin1String("month")) out->unit = Unit::Month;
        else return QStringLiteral("unit %1 is not known").arg(quoted(out->unitName));
    }
    if (out->relation == Relation::Before || out->relation == Relation::After || out->relation == Relation::Between) {
        allowed << QStringLiteral("date");
        const auto start = boundFromValue(m.value(QStringLiteral("date")));
        if (!start)
            return QStringLiteral("date is not an ISO 8601 date or date-time");
        out->start = *start;
    }
    if (out->relation == Relation::Between) {
        allowed << QStringLiteral("end");
        const auto end = boundFromValue(m.value(QStringLiteral("end")));
        if (!end)
            return QStringLiteral("end is not an ISO 8601 date or date-time");
        out->end = *end;
    }
    // An unread key could narrow or change what the rule means. Refusing the rule avoids showing
    // rows by a half-understood one.
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        if (!allowed.contains(it.key()))
            return QStringLiteral("key %1 is not known").arg(quoted(it.key()));
    return {};
}

} // namespace

// ---- the tree ----

struct VLMPerspectiveRule::Node {
    // Filled by parseNode(), unknownNode() or aggregate(), then held through a pointer to const.
    // Rules share nodes when copied, so changing one later would change every copy.
    Type type = Type::All;
    QString name;
    QVariant value;
    QVariant propertyList;               // what is written back
    std::vector<VLMPerspectiveRule> rules; // aggregates
    QString problem;                     // Unknown: why
    // One unknown rule at any depth clears this up to the root.
    bool applicable = true;              // this one and every one inside
    // Whether a rule in here is relative to now. dependsOnTime() answers yes only if the tree also
    // applies.
    bool time = false;
    // Arguments of the leaf rules.
    QString word;                        // availability, status, kind, tag match, duration relation
    QStringList identifiers;             // tags, container
    qint64 minutes = 0;                  // duration
    DateRule date;
};

namespace {

// Stands for whatever could not be read, so parsing always yields a tree. The original list is
// kept for writing back, and the problem text becomes a line of problems().
std::shared_ptr<VLMPerspectiveRule::Node> unknownNode(const QVariant& propertyList, const QString& name, const QString& problem)
{
    auto n = std::make_shared<VLMPerspectiveRule::Node>();
    n->type = Type::Unknown;
    n->propertyList = propertyList;
    n->name = name;
    // A dictionary with one key still shows its argument through value(); any other form has none
    // to show.
    n->value = isMap(propertyList) && propertyList.toMap().size() == 1 ? propertyList.toMap().first() : QVariant();
    n->problem = problem;
    n->applicable = false;
    return n;
}

// Gives nothing for a value that is not a list, or as soon as one item is empty or not a string:
// dropping just that item would change what the rule matches. An empty list is a valid result, so
// callers test the optional and not the list.
std::optional<QStringList> stringList(const QVariant& v)
{
    if (!isList(v))
        return std::nullopt;
    QStringList out;
    for (const QVariant& item : v.toList()) {
        if (!isString(item) || item.toString().isEmpty())
            return std::nullopt;
        out << item.toString();
    }
    return out;
}

// Only extra keys fail; a missing one passes here and has to be caught where its value is read.
bool hasOnlyKeys(const QVariantMap& m, std::initializer_list<const char*> keys)
{
    for (auto it = m.constBegin(); it != m.constEnd(); ++it) {
        bool known = false;
        for (const char* k : keys)
            known = known || it.key() == QLatin1String(k);
        if (!known)
            return false;
    }
    return true;
}

} // namespace

// The parser makes rules of the nodes it reads (the constructor is private).
struct VLMPerspectiveRuleBuilder {
    static VLMPerspectiveRule make(std::shared_ptr<const VLMPerspectiveRule::Node> node) { return VLMPerspectiveRule(std::move(node)); }
};

namespace {

// Calls itself for the members of an aggregate; depth is the number of aggregates around this
// rule. The result is never null: a failure gives an Unknown node at the place where it occurred,
// and the rest of the tree is still read.
std::shared_ptr<const VLMPerspectiveRule::Node> parseNode(const QVariant& plist, int depth)
{
    // With two keys it would be unclear how they combine, so that is refused, as is an empty
    // dictionary.
    if (!isMap(plist) || plist.toMap().size() != 1)
        return unknownNode(plist, {}, QStringLiteral("a rule is a dictionary with one key"));
    const QVariantMap map = plist.toMap();
    const QString name = map.firstKey();
    const QVariant value = map.first();
    auto n = std::make_shared<VLMPerspectiveRule::Node>();
    n->name = name;
    n->value = value;
    n->propertyList = plist;

    // Gives up the node being filled and returns a new Unknown one, so half-read arguments never
    // get out.
    auto bad = [&](const QString& why) { return unknownNode(plist, name, quoted(name) + QStringLiteral(": ") + why); };

    if (name == VLMPerspectiveRuleAll || name == VLMPerspectiveRuleAny || name == VLMPerspectiveRuleNone) {
        n->type = name == VLMPerspectiveRuleAll ? Type::All : name == VLMPerspectiveRuleAny ? Type::Any : Type::None;
        if (!isList(value))
            return bad(QStringLiteral("the value is not a list of rules"));
        // The root has depth 0. If the maximum were 3, aggregates at depths 0, 1 and 2 would be
        // read and one at 3 refused, while a leaf rule at depth 3 would still be fine. The limit
        // also bounds the recursion of the parser on nested input.
        if (depth >= VLMPerspectiveRuleMaximumDepth)
            return bad(QStringLiteral("rules nest more than %1 deep").arg(VLMPerspectiveRuleMaximumDepth));
        for (const QVariant& item : value.toList()) {
            // Reading goes on after a member has failed, so problems() can name each of them and
            // not just the first.
            VLMPerspectiveRule child = VLMPerspectiveRuleBuilder::make(parseNode(item, depth + 1));
            n->applicable = n->applicable && child.isApplicable();
            n->time = n->time || child.dependsOnTime();
            n->rules.push_back(std::move(child));
        }
        return n;
    }
    if (name == VLMPerspectiveRuleAvailability) {
        n->type = Type::Availability;
        // compile() takes any word it does not test for as "dropped". A word added here needs its
        // own line there, or it would quietly match dropped actions.
        static const QStringList words{QStringLiteral("remaining"), QStringLiteral("available"), QStringLiteral("firstAvailable"),
                                       QStringLiteral("completed"), QStringLiteral("dropped")};
        if (!isString(value) || !words.contains(value.toString()))
            return bad(QStringLiteral("value %1 is not known").arg(quoted(value.toString())));
        n->word = value.toString();
        return n;
    }
    if (name == VLMPerspectiveRuleStatus) {
        n->type = Type::Status;
        // As with availability, compile() uses the last word, "overdue", as its fallback.
        static const QStringList words{QStringLiteral("flagged"), QStringLiteral("dueSoon"), QStringLiteral("overdue")};
        if (!isString(value) || !words.contains(value.toString()))
            return bad(QStringLiteral("value %1 is not known").arg(quoted(value.toString())));
        n->word = value.toString();
        return n;
    }
    if (name == VLMPerspectiveRuleKind) {
        n->type = Type::Kind;
        // Here "leaf" is the word compile() falls back to.
        static const QStringList words{QStringLiteral("action"), QStringLiteral("project"), QStringLiteral("group"), QStringLiteral("leaf")};
        if (!isString(value) || !words.contains(value.toString()))
            return bad(QStringLiteral("value %1 is not known").arg(quoted(value.toString())));
        n->word = value.toString();
        return n;
    }
    if (name == VLMPerspectiveRuleTags) {
        n->type = Type::Tags;
        if (!isMap(value))
            return bad(QStringLiteral("the value is not a dictionary"));
        const QVariantMap m = value.toMap();
        const QVariant match = m.value(QStringLiteral("match"));
        if (!isString(match) || !QStringList{QStringLiteral("any"), QStringLiteral("all"), QStringLiteral("none")}.contains(match.toString()))
            return bad(QStringLiteral("match %1 is not known").arg(quoted(match.toString())));
        // An empty list passes and goes on to the tag predicate as it is; a missing one does not.
        const auto ids = stringList(m.value(QStringLiteral("identifiers")));
        if (!ids)
            return bad(QStringLiteral("identifiers is not a list of identifiers"));
        if (!hasOnlyKeys(m, {"match", "identifiers"}))
            return bad(QStringLiteral("it holds keys this version does not know"));
        n->word = match.toString();
        n->identifiers = *ids;
        return n;
    }
    if (name == VLMPerspectiveRuleContainer) {
        n->type = Type::Container;
        if (!isMap(value))
            return bad(QStringLiteral("the value is not a dictionary"));
        const auto ids = stringList(value.toMap().value(QStringLiteral("identifiers")));
        if (!ids)
            return bad(QStringLiteral("identifiers is not a list of identifiers"));
        if (!hasOnlyKeys(value.toMap(), {"identifiers"}))
            return bad(QStringLiteral("it holds keys this version does not know"));
        n->identifiers = *ids;
        return n;
    }
    if (name == VLMPerspectiveRuleUntagged || name == VLMPerspectiveRuleInbox) {
        n->type = name == VLMPerspectiveRuleUntagged ? Type::Untagged : Type::Inbox;
        // False is not read as the opposite. A rule for actions outside the inbox is written by
        // putting this one inside a "none" aggregate.
        if (!isTrue(value))
            return bad(QStringLiteral("the value is not true"));
        return n;
    }
    if (name == VLMPerspectiveRuleText) {
        n->type = Type::Text;
        if (!isString(value))
            return bad(QStringLiteral("the value is not a text"));
        n->word = value.toString();
        return n;
    }
    if (name == VLMPerspectiveRuleDuration) {
        n->type = Type::Duration;
        if (!isMap(value))
            return bad(QStringLiteral("the value is not a dictionary"));
        const QVariantMap m = value.toMap();
        const QString relation = m.value(QStringLiteral("relation")).toString();
        if (!isString(m.value(QStringLiteral("relation"))))
            return bad(QStringLiteral("relation is missing"));
        // "none" asks for actions without an estimate, so minutes beside it are refused and not
        // ignored.
        if (relation == QLatin1String("none")) {
            if (!hasOnlyKeys(m, {"relation"}))
                return bad(QStringLiteral("it holds keys this version does not know"));
        } else if (relation == QLatin1String("atMost") || relation == QLatin1String("atLeast")) {
            const QVariant minutes = m.value(QStringLiteral("minutes"));
            // 0 is allowed, and the upper limit is that of an int. A number stored as text, such
            // as "30", fails the type test.
            if (!isInteger(minutes) || minutes.toLongLong() < 0 || minutes.toLongLong() > std::numeric_limits<int>::max())
                return bad(QStringLiteral("minutes is not a whole number of minutes"));
            if (!hasOnlyKeys(m, {"relation", "minutes"}))
                return bad(QStringLiteral("it holds keys this version does not know"));
            n->minutes = minutes.toLongLong();
        } else {
            return bad(QStringLiteral("relation %1 is not known").arg(quoted(relation)));
        }
        n->word = relation;
        return n;
    }
    if (name == VLMPerspectiveRuleDate) {
        n->type = Type::Date;
        // The date is filled in place; on a problem it goes away with the node.
        const QString problem = parseDate(value, &n->date);
        if (!problem.isEmpty())
            return bad(problem);
        // Of the leaf rules only dates set this; the aggregates above pick it up while reading
        // their members.
        n->time = n->date.dependsOnTime();
        return n;
    }
    // An unknown rule is kept and reported, never skipped: leaving a member out of an "all" would
    // widen the content without a word to the person.
    return unknownNode(plist, name, QStringLiteral("unknown rule %1").arg(quoted(name)));
}

// Joins rules that are already built, without parsing them again. Inapplicable and time-dependent
// members mark the new node just as they do in parseNode().
std::shared_ptr<const VLMPerspectiveRule::Node> aggregate(Type type, const QString& name, std::vector<VLMPerspectiveRule> rules)
{
    auto n = std::make_shared<VLMPerspectiveRule::Node>();
    n->type = type;
    n->name = name;
    QVariantList list;
    for (const VLMPerspectiveRule& r : rules) {
        // Each member gives its own list, so an Unknown one is written back as it came. This has
        // to happen before the members are moved into the node below.
        list.append(r.propertyList());
        n->applicable = n->applicable && r.isApplicable();
        n->time = n->time || r.dependsOnTime();
    }
    n->value = list;
    n->propertyList = QVariantMap{{name, list}};
    n->rules = std::move(rules);
    return n;
}

// The predicate of one rule; callers have checked that the tree applies.
TDOPredicatePtr compile(const VLMPerspectiveRule::Node& n)
{
    switch (n.type) {
    case Type::All:
    case Type::Any:
    case Type::None: {
        std::vector<TDOPredicatePtr> parts;
        // Goes through predicate(), which calls this function again for the member, so the
        // recursion follows the tree.
        for (const VLMPerspectiveRule& r : n.rules)
            parts.push_back(r.predicate());
        if (n.type == Type::All)
            return TDOAndPredicateFromPredicates(std::move(parts));
        TDOPredicatePtr any = TDOOrPredicateFromPredicates(std::move(parts));
        // None is the opposite of Any: an object that matches even one member is out.
        return n.type == Type::Any ? any : TDONotPredicate(any);
    }
    case Type::Availability:
        if (n.word == QLatin1String("remaining")) return effectiveRemainingTaskFilterPredicate();
        if (n.word == QLatin1String("available")) return effectiveAvailableTaskFilterPredicate();
        if (n.word == QLatin1String("firstAvailable")) return effectiveNextTaskFilterPredicate();
        if (n.word == QLatin1String("completed")) return completedTaskFilterPredicate();
        return droppedTaskFilterPredicate();
    case Type::Status:
        if (n.word == QLatin1String("flagged")) return TDOKeyPathTruePredicate(VLMTaskEffectiveFlagged);
        if (n.word == QLatin1String("dueSoon")) return TDOKeyPathTruePredicate(VLMTaskDueSoon);
        return TDOKeyPathTruePredicate(VLMTaskOverdue);
    case Type::Kind: {
        // A project's root action has a project info, a plain action has none. "group" and "leaf"
        // then split the plain actions by their number of children: above 0 or exactly 0.
        const TDOPredicatePtr plain = TDOKeyPathIsNilPredicate(VLMTaskProjectInfo);
        if (n.word == QLatin1String("action")) return plain;
        if (n.word == QLatin1String("project")) return TDOKeyPathIsNotNilPredicate(VLMTaskProjectInfo);
        if (n.word == QLatin1String("group"))
            return TDOAndPredicateFromPredicates({plain, TDOKeyPathCompareToValuePredicate(VLMTreeObjectChildrenCount, TDOPredicateGreaterThan, 0)});
        return TDOAndPredicateFromPredicates({plain, TDOKeyPathEqualToValuePredicate(VLMTreeObjectChildrenCount, 0)});
    }
    case Type::Tags:
        if (n.word == QLatin1String("all"))
            return VLMPerspectiveTaggedTaskPredicate(n.identifiers, VLMTagLogicalTypeAll, nullptr);
        if (n.word == QLatin1String("any"))
            return VLMPerspectiveTaggedTaskPredicate(n.identifiers, VLMTagLogicalTypeAny, nullptr);
        // The negation of "any" with the same tags, so one matching tag is enough to leave an
        // action out. Negating "all" would still let in an action with some of them.
        return TDONotPredicate(VLMPerspectiveTaggedTaskPredicate(n.identifiers, VLMTagLogicalTypeAny, nullptr));
    case Type::Untagged:
        return TDOKeyPathFalsePredicate(VLMTaskTagged);
    case Type::Container:
        return VLMPerspectiveTaskInProjectsPredicate(n.identifiers, nullptr);
    case Type::Inbox:
        return VLMTaskInInboxPredicate();
    case Type::Text:
        return VLMSearchPredicate(n.word, VLMSearchOptionIncludeNotes);
    case Type::Duration:
        if (n.word == QLatin1String("none"))
            return TDOKeyPathIsNilPredicate(VLMTaskEstimatedMinutes);
        // The parser lets only "atMost" and "atLeast" get here: "atMost" with 15 asks for an
        // estimate <= 15, "atLeast" for one >= 15.
        return TDOKeyPathCompareToValuePredicate(VLMTaskEstimatedMinutes,
                                                 n.word == QLatin1String("atMost") ? TDOPredicateLessThanOrEqualTo : TDOPredicateGreaterThanOrEqualTo,
                                                 n.minutes);
    case Type::Date: {
        // The block holds its own copy, because the predicate may outlive the node it was made
        // from.
        const DateRule date = n.date;
        return TDOPredicateWithBlock(date.format(), {date.key},
                                     [date](const TDOObject* object) {
                                         // The present is asked of the object's context at each
                                         // evaluation, not fixed when the predicate is made, so
                                         // one predicate stays right as the clock moves. An object
                                         // without a context has no clock to compare with and does
                                         // not match.
                                         const auto* context = object ? object->editingContext() : nullptr;
                                         if (!context)
                                             return false;
                                         return date.matches(object->valueForKey(date.key).toDateTime(), context->now());
                                     },
                                     date.dependsOnTime());
    }
    // predicate() turns away trees that hold an unknown rule before they get here; should one
    // arrive, it matches nothing.
    case Type::Unknown:
        break;
    }
    return TDOFalsePredicate();
}

// Walks the tree depth first, so the problems come in the order of the rules. For an Unknown rule
// problems() returns its own text without coming back here, so the two functions do not call each
// other endlessly.
void collectProblems(const VLMPerspectiveRule& rule, QStringList& out)
{
    if (rule.type() == Type::Unknown) {
        out << rule.problems().value(0);
        return;
    }
    for (const VLMPerspectiveRule& r : rule.rules())
        collectProblems(r, out);
}

// Lowers best to the earliest moment after now that it finds; an invalid best means none yet.
void collectBoundary(const VLMPerspectiveRule::Node& n, const QDateTime& now, const VLMEditingContext* context, QDateTime& best)
{
    auto consider = [&](const QDateTime& t) {
        if (t.isValid() && t > now && (!best.isValid() || t < best))
            best = t;
    };
    if (n.type == Type::Date && n.date.dependsOnTime()) {
        // Every relation relative to now shifts its window when the local day changes.
        consider(now.toLocalTime().date().addDays(1).startOfDay());
        // Without a context there are no dates to look at, and midnight is the only boundary
        // offered.
        if (n.date.reachesNow() && context) {
            // An action leaves a window ending now (or enters one starting now) when now passes its date.
            for (TDOObject* o : context->registeredObjects(VLMTaskEntityName)) {
                const QDateTime d = dateOfTask(static_cast<const VLMTask*>(o), n.date.key);
                if (d.isValid() && d >= now)
                    consider(d.addMSecs(1));
            }
        }
        return;
    }
    // An aggregate may change as soon as one of its members does, so the earliest boundary among
    // them is taken.
    for (const VLMPerspectiveRule& r : n.rules)
        if (r.dependsOnTime())
            consider(r.nextTimeBoundary(now, context));
}

} // namespace

// A default rule is an "all" without members, so node_ is set from the start and the accessors
// need no null check.
VLMPerspectiveRule::VLMPerspectiveRule() : node_(aggregate(Type::All, VLMPerspectiveRuleAll, {})) {}

VLMPerspectiveRule VLMPerspectiveRule::fromPropertyList(const QVariant& propertyList)
{
    return VLMPerspectiveRule(parseNode(propertyList, 0));
}

VLMPerspectiveRule VLMPerspectiveRule::allOf(std::vector<VLMPerspectiveRule> rules)
{
    return VLMPerspectiveRule(aggregate(Type::All, VLMPerspectiveRuleAll, std::move(rules)));
}

VLMPerspectiveRule VLMPerspectiveRule::anyOf(std::vector<VLMPerspectiveRule> rules)
{
    return VLMPerspectiveRule(aggregate(Type::Any, VLMPerspectiveRuleAny, std::move(rules)));
}

VLMPerspectiveRule VLMPerspectiveRule::noneOf(std::vector<VLMPerspectiveRule> rules)
{
    return VLMPerspectiveRule(aggregate(Type::None, VLMPerspectiveRuleNone, std::move(rules)));
}

VLMPerspectiveRule VLMPerspectiveRule::rule(const QString& name, const QVariant& value)
{
    // Takes the same path as stored rules, so a wrong argument does not fail here but gives an
    // Unknown rule. Check isApplicable() when the value is not a fixed one.
    return fromPropertyList(QVariantMap{{name, value}});
}

QVariant VLMPerspectiveRule::propertyList() const { return node_->propertyList; }
VLMPerspectiveRule::Type VLMPerspectiveRule::type() const { return node_->type; }
bool VLMPerspectiveRule::isAggregate() const
{
    return node_->type == Type::All || node_->type == Type::Any || node_->type == Type::None;
}
QString VLMPerspectiveRule::name() const { return node_->name; }
QVariant VLMPerspectiveRule::value() const { return node_->value; }
// Empty for leaf and Unknown rules, so a caller can walk any tree without asking for the type
// first.
const std::vector<VLMPerspectiveRule>& VLMPerspectiveRule::rules() const { return node_->rules; }
bool VLMPerspectiveRule::isApplicable() const { return node_->applicable; }
// A tree that cannot be applied matches nothing at any time, so the clock does not matter to it,
// even with a date rule inside.
bool VLMPerspectiveRule::dependsOnTime() const { return node_->applicable && node_->time; }

// Empty exactly when the rule can be applied: aggregates become inapplicable only through an
// Unknown rule inside them, and each of those adds a line.
QStringList VLMPerspectiveRule::problems() const
{
    if (node_->type == Type::Unknown)
        return {node_->problem};
    QStringList out;
    collectProblems(*this, out);
    return out;
}

TDOPredicatePtr VLMPerspectiveRule::predicate() const
{
    // The whole tree is judged, not just the unknown part. Ignoring an unknown member of a "none"
    // would bring up rows it was meant to hide.
    if (!node_->applicable)
        return TDOFalsePredicate();
    return compile(*node_);
}

QDateTime VLMPerspectiveRule::nextTimeBoundary(const QDateTime& now, const VLMEditingContext* context) const
{
    // An invalid result means the rows never change by the clock alone. Otherwise there is at
    // least the next midnight.
    if (!dependsOnTime())
        return {};
    QDateTime best;
    collectBoundary(*node_, now, context, best);
    return best;
}

bool VLMPerspectiveRule::operator==(const VLMPerspectiveRule& other) const
{
    // Copies share a node, which settles most comparisons of a rule with its copy at once.
    // Separate nodes are compared by what would be written back, so two unknown rules with equal
    // lists are equal as well.
    return node_ == other.node_ || node_->propertyList == other.node_->propertyList;
}
