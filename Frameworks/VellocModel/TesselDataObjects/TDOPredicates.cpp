/*
 * Builds predicate trees and evaluates them. The factories at the end return shared, immutable
 * nodes from the unnamed namespace. A key-path leaf reads its value through
 * TDOPredicateValueForKeyPath and tests it with the helpers for equality, order or truth; compound
 * and not nodes combine the answers of their children. Key paths and dependence on the clock are
 * gathered by walking the same tree without evaluating it. Nil travels as an invalid QVariant and
 * each test decides what to answer for it, so a test and its apparent opposite can both be false.
 */
#include "VellocModel/TesselDataObjects/TDOPredicates.h"

#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <QDateTime>

namespace {

// Booleans count as integers here, so YES and 1 compare as equal.
bool isIntegral(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Bool: case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long:
    case QMetaType::ULong: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// Booleans are numbers too, through isIntegral; code that must tell them apart tests for Bool
// first, as TDOPredicateFormatValue does.
bool isNumber(const QVariant& v)
{
    const int id = v.metaType().id();
    return isIntegral(v) || id == QMetaType::Double || id == QMetaType::Float;
}

bool isText(const QVariant& v) { return v.metaType().id() == QMetaType::QString; }
bool isDate(const QVariant& v) { return v.metaType().id() == QMetaType::QDateTime; }

// A set or another container that merely converts to a list does not count;
// CompareToValuePredicate converts such a value beforehand.
bool isList(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QVariantList || id == QMetaType::QStringList;
}

// The order of two values of one kind (numbers, texts, dates); none otherwise.
std::optional<int> orderOfSameKind(const QVariant& a, const QVariant& b)
{
    if (isNumber(a) && isNumber(b)) {
        // Two integers are compared as integers because a double is exact only up to 2^53:
        // 9007199254740993 and 9007199254740992 would come out equal as doubles. With a
        // floating-point value on either side both go through double, so 1 against 1.5 gives -1
        // and 1 against 1.0 gives 0.
        if (isIntegral(a) && isIntegral(b)) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        if (x < y) return -1;
        if (x > y) return 1;
        if (x == y) return 0;
        return std::nullopt; // NaN orders with nothing
    }
    if (isText(a) && isText(b)) {
        // Compares code units, with case and without a locale, so "Zoo" comes before "apple".
        const int c = QString::compare(a.toString(), b.toString());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (isDate(a) && isDate(b)) {
        // QDateTime compares instants, so one moment written in two time zones gives 0.
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Mixed kinds, such as the text "5" and the number 5, have no order, and neither has nil.
    // Callers must treat this as "no", not as "equal".
    return std::nullopt;
}

QString operatorText(TDOPredicateOperator op)
{
    switch (op) {
    case TDOPredicateLessThan: return QStringLiteral("<");
    case TDOPredicateLessThanOrEqualTo: return QStringLiteral("<=");
    case TDOPredicateGreaterThan: return QStringLiteral(">");
    case TDOPredicateGreaterThanOrEqualTo: return QStringLiteral(">=");
    case TDOPredicateEqualTo: return QStringLiteral("==");
    case TDOPredicateBeginsWith: return QStringLiteral("BEGINSWITH");
    case TDOPredicateIn: return QStringLiteral("IN");
    }
    // Reached by a number outside the enumeration cast to the operator type: 7 is written "?7".
    return QStringLiteral("?%1").arg(int(op));
}

// ---- key-path tests ----

class KeyPathPredicate : public TDOPredicate {
public:
    explicit KeyPathPredicate(QString keyPath) : keyPath_(std::move(keyPath)) {}
    void collectKeyPaths(QSet<QString>& keyPaths) const override { keyPaths.insert(keyPath_); }

protected:
    // The shared reader turns a null object into nil, so the subclasses need no check of their
    // own.
    QVariant read(const TDOObject* object) const { return TDOPredicateValueForKeyPath(object, keyPath_); }
    QString keyPath_;
};

// A value without a truth value, such as nil or a text, fails the test for YES and the test for NO
// alike. The two are therefore not negations of each other.
class BooleanPredicate final : public KeyPathPredicate {
public:
    BooleanPredicate(QString keyPath, bool expected) : KeyPathPredicate(std::move(keyPath)), expected_(expected) {}
    bool evaluateWithObject(const TDOObject* object) const override
    {
        const std::optional<bool> b = TDOPredicateBooleanValue(read(object));
        return b && *b == expected_;
    }
    QString predicateFormat() const override
    {
        return keyPath_ + (expected_ ? QStringLiteral(" == YES") : QStringLiteral(" == NO"));
    }

private:
    bool expected_;
};

// Equality, order, prefix and membership in one class. The negation is applied last, to the whole
// answer: for "not equal to 5" a nil value makes compare return false, and false differs from
// negated_, so the predicate holds.
class CompareToValuePredicate final : public KeyPathPredicate {
public:
    CompareToValuePredicate(QString keyPath, TDOPredicateOperator op, QVariant value, bool negated)
        : KeyPathPredicate(std::move(keyPath)), op_(op), value_(std::move(value)), negated_(negated)
    {
        // The conversion is done once here instead of at each evaluation. Only membership wants a
        // list; the other operators need the value in its own type. A string list is left alone so
        // that compare can search it directly.
        if (op_ == TDOPredicateIn && !isList(value_) && value_.canConvert<QVariantList>())
            value_ = value_.toList(); // a set of objects, say: read once
    }
    bool evaluateWithObject(const TDOObject* object) const override { return compare(read(object)) != negated_; }
    QString predicateFormat() const override
    {
        // Only equality has a negated sign of its own; a negated form of another operator is
        // written with NOT in front.
        if (negated_ && op_ == TDOPredicateEqualTo)
            return keyPath_ + QStringLiteral(" != ") + TDOPredicateFormatValue(value_);
        const QString plain = keyPath_ + QLatin1Char(' ') + operatorText(op_) + QLatin1Char(' ') + TDOPredicateFormatValue(value_);
        return negated_ ? QStringLiteral("NOT ") + plain : plain;
    }

private:
    bool compare(const QVariant& v) const
    {
        switch (op_) {
        case TDOPredicateEqualTo:
            return TDOPredicateValuesEqual(v, value_);
        case TDOPredicateLessThan: case TDOPredicateLessThanOrEqualTo:
        case TDOPredicateGreaterThan: case TDOPredicateGreaterThanOrEqualTo: {
            const std::optional<int> order = orderOfSameKind(v, value_);
            // Without an order all four operators answer false, so nil < 5 and nil >= 5 are both
            // false. Do not derive one operator by negating another.
            if (!order)
                return false;
            switch (op_) {
            case TDOPredicateLessThan: return *order < 0;
            case TDOPredicateLessThanOrEqualTo: return *order <= 0;
            case TDOPredicateGreaterThan: return *order > 0;
            // The outer cases let through four operators, so this is greater-than-or-equal.
            default: return *order >= 0;
            }
        }
        case TDOPredicateBeginsWith:
            return isText(v) && isText(value_) && v.toString().startsWith(value_.toString());
        case TDOPredicateIn: {
            // Nil is turned away before the search. TDOPredicateValuesEqual takes two nils as
            // equal, so without this a list with a nil entry would match objects that have no
            // value.
            if (!v.isValid())
                return false;
            // A string list can hold only texts, so the number 3 is not found in a list with "3".
            if (value_.metaType().id() == QMetaType::QStringList)
                return isText(v) && value_.toStringList().contains(v.toString());
            if (!isList(value_))
                return false;
            const QVariantList list = value_.toList();
            // Entries match by the predicates' own equality: 1 finds 1.0, and an object finds only
            // itself.
            return std::any_of(list.begin(), list.end(), [&](const QVariant& e) { return TDOPredicateValuesEqual(v, e); });
        }
        }
        return false;
    }

    TDOPredicateOperator op_;
    QVariant value_;
    bool negated_;
};

// ---- combinations ----

class CompoundPredicate final : public TDOPredicate {
public:
    enum Kind { And, Or };
    CompoundPredicate(Kind kind, std::vector<TDOPredicatePtr> parts) : kind_(kind), parts_(std::move(parts)) {}
    Kind kind() const { return kind_; }
    const std::vector<TDOPredicatePtr>& parts() const { return parts_; }

    bool evaluateWithObject(const TDOObject* object) const override
    {
        // One loop serves both kinds by looking for the answer that settles the matter. For And, a
        // part that is false differs from true and the result is false; for Or, a part that is
        // true differs from false and the result is true. If no part settles it, And is true and
        // Or is false, which also covers an empty list.
        for (const TDOPredicatePtr& p : parts_)
            if (p->evaluateWithObject(object) != (kind_ == And))
                return kind_ == Or;
        return kind_ == And;
    }
    void collectKeyPaths(QSet<QString>& keyPaths) const override
    {
        // Every part is asked, even those an evaluation would skip, because which parts are
        // skipped depends on the object.
        for (const TDOPredicatePtr& p : parts_)
            p->collectKeyPaths(keyPaths);
    }
    bool dependsOnTime() const override
    {
        return std::any_of(parts_.begin(), parts_.end(), [](const TDOPredicatePtr& p) { return p->dependsOnTime(); });
    }
    QString predicateFormat() const override
    {
        QStringList texts;
        for (const TDOPredicatePtr& p : parts_)
            texts << p->predicateFormat();
        return QLatin1Char('(') + texts.join(kind_ == And ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + QLatin1Char(')');
    }

private:
    Kind kind_;
    std::vector<TDOPredicatePtr> parts_;
};

// Flips the answer for nil as well: NOT (flag == YES) is true where flag is nil, while flag == NO
// is false there.
class NotPredicate final : public TDOPredicate {
public:
    explicit NotPredicate(TDOPredicatePtr inner) : inner_(std::move(inner)) {}
    bool evaluateWithObject(const TDOObject* object) const override { return !inner_->evaluateWithObject(object); }
    void collectKeyPaths(QSet<QString>& keyPaths) const override { inner_->collectKeyPaths(keyPaths); }
    bool dependsOnTime() const override { return inner_->dependsOnTime(); }
    QString predicateFormat() const override { return QStringLiteral("NOT ") + inner_->predicateFormat(); }

private:
    TDOPredicatePtr inner_;
};

// Reads no key and names none, so no change to an object can alter its answer.
class ConstantPredicate final : public TDOPredicate {
public:
    explicit ConstantPredicate(bool value) : value_(value) {}
    bool evaluateWithObject(const TDOObject*) const override { return value_; }
    void collectKeyPaths(QSet<QString>&) const override {}
    QString predicateFormat() const override { return value_ ? QStringLiteral("TRUEPREDICATE") : QStringLiteral("FALSEPREDICATE"); }

private:
    bool value_;
};

// Normalises the parts before making a node: null entries are dropped and nested nodes of the same
// kind are opened up. And over a, null and (b AND c) becomes (a AND b AND c), while an Or inside
// an And stays a single part.
TDOPredicatePtr compound(CompoundPredicate::Kind kind, std::vector<TDOPredicatePtr> predicates)
{
    std::vector<TDOPredicatePtr> parts;
    for (TDOPredicatePtr& p : predicates) {
        if (!p)
            continue;
        // Opening one level is enough, because the nested node was itself built here and holds no
        // part of its own kind. Its parts are copied as shared pointers, since the nested node is
        // immutable and may be in use elsewhere.
        const auto* nested = dynamic_cast<const CompoundPredicate*>(p.get());
        if (nested && nested->kind() == kind)
            parts.insert(parts.end(), nested->parts().begin(), nested->parts().end());
        else
            parts.push_back(std::move(p));
    }
    // A list with nothing but null entries ends here too, as an empty one.
    if (parts.empty())
        return kind == CompoundPredicate::And ? TDOTruePredicate() : TDOFalsePredicate();
    if (parts.size() == 1)
        return parts.front();
    return std::make_shared<CompoundPredicate>(kind, std::move(parts));
}

// ---- text ----

class CaseInsensitiveTextPredicate final : public KeyPathPredicate {
public:
    // The wanted text is lower-cased once, here; the object's text is lower-cased at each
    // evaluation. folded_ is made from the locale parameter because locale_ is declared after it
    // and is not yet initialised at that point.
    CaseInsensitiveTextPredicate(QString keyPath, const QString& value, int comparison, const QLocale& locale)
        : KeyPathPredicate(std::move(keyPath)), value_(value), folded_(locale.toLower(value)), comparison_(comparison),
          locale_(locale)
    {
    }
    bool evaluateWithObject(const TDOObject* object) const override
    {
        const QVariant v = read(object);
        if (!isText(v))
            return false;
        // Must use the same locale as folded_, or the two sides would be folded by different rules
        // and equal texts could miss each other.
        const QString folded = locale_.toLower(v.toString());
        if (comparison_ == TDOPredicateEqualTo)
            return QString::compare(folded, folded_, Qt::CaseInsensitive) == 0;
        if (comparison_ == TDOPredicateBeginsWith)
            return folded.startsWith(folded_, Qt::CaseInsensitive);
        // The comparison arrives as a plain int, so operators this test does not support can get
        // here; they match nothing, and the format shows them as "?" with their number.
        return false;
    }
    QString predicateFormat() const override
    {
        const QString op = comparison_ == TDOPredicateBeginsWith ? QStringLiteral(" BEGINSWITH[c] ")
                         : comparison_ == TDOPredicateEqualTo    ? QStringLiteral(" ==[c] ")
                                                                 : QStringLiteral(" ?%1[c] ").arg(comparison_);
        return keyPath_ + op + TDOPredicateFormatValue(value_);
    }

private:
    QString value_;
    QString folded_;
    int comparison_;
    QLocale locale_;
};

// ---- code ----

class BlockPredicate final : public TDOPredicate {
public:
    // The key paths become a set, so duplicates collapse. The test must be callable: evaluation
    // invokes it unchecked, and an empty std::function throws.
    BlockPredicate(QString format, const QStringList& keyPaths, std::function<bool(const TDOObject*)> test, bool time)
        : format_(std::move(format)), keyPaths_(keyPaths.begin(), keyPaths.end()), test_(std::move(test)), time_(time)
    {
    }
    bool evaluateWithObject(const TDOObject* object) const override { return test_(object); }
    void collectKeyPaths(QSet<QString>& keyPaths) const override { keyPaths.unite(keyPaths_); }
    bool dependsOnTime() const override { return time_; }
    QString predicateFormat() const override { return format_; }

private:
    QString format_;
    QSet<QString> keyPaths_;
    std::function<bool(const TDOObject*)> test_;
    bool time_;
};

} // namespace

// ---- values ----

bool TDOPredicateValuesEqual(const QVariant& a, const QVariant& b)
{
    // Two nils are equal, and nil differs from everything else. Later steps can then assume that
    // both values are valid.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    const TDOObject* oa = TDOObject::objectFromVariant(a);
    const TDOObject* ob = TDOObject::objectFromVariant(b);
    // If either side is an object, identity alone decides, so an object never equals a plain value
    // such as its identifier.
    if (oa || ob)
        return oa == ob;
    // Comparing the optional with 0 is false when there is no order, so NaN is not equal even to
    // itself.
    if (isNumber(a) && isNumber(b))
        return orderOfSameKind(a, b) == 0;
    // Order and length count: {1, 2} differs from {2, 1}. A string list and a variant list can be
    // equal, as both are read as variant lists and their entries compared by these same rules.
    if (isList(a) && isList(b)) {
        const QVariantList x = a.toList(), y = b.toList();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!TDOPredicateValuesEqual(x[i], y[i]))
                return false;
        return true;
    }
    // The type check keeps unlike kinds apart: the text "1" does not equal the number 1.
    return a.metaType() == b.metaType() && a == b;
}

// Texts have no truth value, whatever they say; "YES" gives none, not true. Numbers go through
// double, so 0.5 is YES.
std::optional<bool> TDOPredicateBooleanValue(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0.0;
    return std::nullopt;
}

QString TDOPredicateFormatValue(const QVariant& value)
{
    if (!value.isValid())
        return QStringLiteral("nil");
    if (const TDOObject* o = TDOObject::objectFromVariant(value))
        return o->entityName() + QLatin1Char('/') + o->persistentIdentifier();
    // Must come before the number test, which accepts booleans as well and would write them as
    // true and false.
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    if (isNumber(value))
        return value.toString();
    if (isText(value)) {
        QString escaped = value.toString();
        // Backslashes are doubled first; done second, this would also double those just put before
        // the quotes. The text a"b becomes "a\"b".
        escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
        return QLatin1Char('"') + escaped + QLatin1Char('"');
    }
    // Written in UTC, so that the same instant gives the same text in any time zone.
    if (isDate(value))
        return QLatin1Char('"') + value.toDateTime().toUTC().toString(Qt::ISODateWithMs) + QLatin1Char('"');
    // Entries are formatted by this same function, so nested lists become nested braces and texts
    // inside keep their quotes. Sets are written as lists too.
    if (value.canConvert<QVariantList>()) {
        QStringList items;
        for (const QVariant& v : value.toList())
            items << TDOPredicateFormatValue(v);
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.metaType().name()));
}

QVariant TDOPredicateValueForKeyPath(const TDOObject* object, const QString& keyPath)
{
    // A null object reads as nil, so key-path predicates can be asked about it without a crash.
    if (!object)
        return {};
    if (!keyPath.contains(QLatin1Char('.')))
        return object->valueForKey(keyPath);
    return object->valueForKeyPath(keyPath);
}

// ---- factories ----

TDOPredicatePtr TDOKeyPathTruePredicate(const QString& keyPath)
{
    return std::make_shared<BooleanPredicate>(keyPath, true);
}

TDOPredicatePtr TDOKeyPathFalsePredicate(const QString& keyPath)
{
    return std::make_shared<BooleanPredicate>(keyPath, false);
}

TDOPredicatePtr TDOKeyPathEqualToValuePredicate(const QString& keyPath, const QVariant& value)
{
    return std::make_shared<CompareToValuePredicate>(keyPath, TDOPredicateEqualTo, value, false);
}

// The equality test with its answer flipped, which is why nil passes when the value is not nil.
TDOPredicatePtr TDOKeyPathNotEqualToValuePredicate(const QString& keyPath, const QVariant& value)
{
    return std::make_shared<CompareToValuePredicate>(keyPath, TDOPredicateEqualTo, value, true);
}

// Passes an invalid QVariant, which equals only another nil; a zero, NO or empty text is a value
// and does not match.
TDOPredicatePtr TDOKeyPathIsNilPredicate(const QString& keyPath)
{
    return TDOKeyPathEqualToValuePredicate(keyPath, QVariant());
}

TDOPredicatePtr TDOKeyPathIsNotNilPredicate(const QString& keyPath)
{
    return TDOKeyPathNotEqualToValuePredicate(keyPath, QVariant());
}

TDOPredicatePtr TDOKeyPathCompareToValuePredicate(const QString& keyPath, TDOPredicateOperator op, const QVariant& value)
{
    return std::make_shared<CompareToValuePredicate>(keyPath, op, value, false);
}

TDOPredicatePtr TDOAndPredicateFromPredicates(std::vector<TDOPredicatePtr> predicates)
{
    return compound(CompoundPredicate::And, std::move(predicates));
}

TDOPredicatePtr TDOOrPredicateFromPredicates(std::vector<TDOPredicatePtr> predicates)
{
    return compound(CompoundPredicate::Or, std::move(predicates));
}

// Null gets the false constant instead of a node, since NotPredicate calls its inner predicate
// without a check.
TDOPredicatePtr TDONotPredicate(TDOPredicatePtr predicate)
{
    if (!predicate)
        return TDOFalsePredicate();
    return std::make_shared<NotPredicate>(std::move(predicate));
}

// One instance is shared by all callers, which is possible because predicates cannot change. The
// static is created on first use.
TDOPredicatePtr TDOTruePredicate()
{
    static const TDOPredicatePtr p = std::make_shared<ConstantPredicate>(true);
    return p;
}

TDOPredicatePtr TDOFalsePredicate()
{
    static const TDOPredicatePtr p = std::make_shared<ConstantPredicate>(false);
    return p;
}

TDOPredicatePtr TDOCaseInsensitiveTextPredicate(const QString& keyPath, const QString& value, int comparison,
                                                const QLocale& locale)
{
    return std::make_shared<CaseInsensitiveTextPredicate>(keyPath, value, comparison, locale);
}

TDOPredicatePtr TDOCheckMarkOnPredicate(const QString& key)
{
    return TDOKeyPathTruePredicate(key);
}

// Its format reads (key == NO AND (otherKey == nil OR otherKey == NO)). A nil first key fails,
// since nil is not NO; a nil second key passes.
TDOPredicatePtr TDOCheckMarkOffPredicate(const QString& key, const QString& otherKey)
{
    return TDOAndPredicateFromPredicates(
        {TDOKeyPathFalsePredicate(key),
         TDOOrPredicateFromPredicates({TDOKeyPathIsNilPredicate(otherKey), TDOKeyPathFalsePredicate(otherKey)})});
}

// Either half is enough: with the first key YES and the second NO the predicate still holds. With
// one key given twice, nil and NO match and YES does not.
TDOPredicatePtr TDOCheckMarkNotOnPredicate(const QString& key, const QString& otherKey)
{
    return TDOOrPredicateFromPredicates(
        {TDOKeyPathIsNilPredicate(key),
         TDOAndPredicateFromPredicates({TDOKeyPathIsNotNilPredicate(otherKey), TDOKeyPathFalsePredicate(otherKey)})});
}

// The format is only shown, never parsed, so it has no influence on what the test answers.
TDOPredicatePtr TDOPredicateWithBlock(const QString& format, const QStringList& keyPaths,
                                      std::function<bool(const TDOObject*)> test, bool dependsOnTime)
{
    return std::make_shared<BlockPredicate>(format, keyPaths, std::move(test), dependsOnTime);
}
