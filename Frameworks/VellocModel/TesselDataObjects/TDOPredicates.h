#pragma once
// The predicates the model's lists are made of: tests of one key path
// against a value, their combinations, a text comparison, and the states of a
// row's check mark. Values are read with the object's valueForKeyPath, so
// stored and derived keys (and paths through related objects) work alike.
//
// Nil (an invalid QVariant: no value, or a path through a missing object) is
// a value of its own: it is neither YES nor NO, equals only nil, and is
// neither less nor greater than anything.

#include "VellocModel/TesselDataObjects/TDOPredicate.h"

#include <QLocale>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

// The comparisons of TDOKeyPathCompareToValuePredicate (and, 4 and 8, of the text predicate).
enum TDOPredicateOperator : int {
    TDOPredicateLessThan = 0,
    TDOPredicateLessThanOrEqualTo = 1,
    TDOPredicateGreaterThan = 2,
    TDOPredicateGreaterThanOrEqualTo = 3,
    TDOPredicateEqualTo = 4,
    TDOPredicateBeginsWith = 8, // texts only
    TDOPredicateIn = 10,        // the value is a list (or a string list) holding the key's value
};

// ---- values as predicates see them ----
// Nil equals only nil; numbers and booleans compare by value whatever their
// type; objects by identity; lists element by element; anything else as QVariant does.
bool TDOPredicateValuesEqual(const QVariant& a, const QVariant& b);
// YES or NO for a boolean or a number (zero is NO); none for nil and anything else.
std::optional<bool> TDOPredicateBooleanValue(const QVariant& value);
// A value as a predicate's format writes it: nil, YES/NO, numbers, "quoted texts",
// dates in ISO form, objects by persistent identifier, {lists}.
QString TDOPredicateFormatValue(const QVariant& value);
// The value at the key path (a plain key is read without splitting).
QVariant TDOPredicateValueForKeyPath(const TDOObject* object, const QString& keyPath);

// ---- key paths ----
// The value is YES (a true boolean or a non-zero number). Nil is not.
TDOPredicatePtr TDOKeyPathTruePredicate(const QString& keyPath);
// The value is NO (a false boolean or zero). Nil is not.
TDOPredicatePtr TDOKeyPathFalsePredicate(const QString& keyPath);
// The value equals `value` (invalid = nil: the key has no value).
TDOPredicatePtr TDOKeyPathEqualToValuePredicate(const QString& keyPath, const QVariant& value);
// The value differs from `value`: the negation of the one above (nil differs from every value but nil).
TDOPredicatePtr TDOKeyPathNotEqualToValuePredicate(const QString& keyPath, const QVariant& value);
// "%K = null" and "%K != nil".
TDOPredicatePtr TDOKeyPathIsNilPredicate(const QString& keyPath);
TDOPredicatePtr TDOKeyPathIsNotNilPredicate(const QString& keyPath);
// The value compared to `value`: ordering needs two values of one kind
// (numbers, texts, dates) and is false with nil on either side; begins-with
// is for texts (case-sensitive); in asks whether `value`, a list, holds the key's value.
TDOPredicatePtr TDOKeyPathCompareToValuePredicate(const QString& keyPath, TDOPredicateOperator op, const QVariant& value);

// ---- combinations ----
// Nested ands (ors) are flattened; an empty and is true, an empty or false;
// one predicate stands for itself. Evaluation stops at the first answer.
TDOPredicatePtr TDOAndPredicateFromPredicates(std::vector<TDOPredicatePtr> predicates);
TDOPredicatePtr TDOOrPredicateFromPredicates(std::vector<TDOPredicatePtr> predicates);
TDOPredicatePtr TDONotPredicate(TDOPredicatePtr predicate);
TDOPredicatePtr TDOTruePredicate();
TDOPredicatePtr TDOFalsePredicate();

// ---- text ----
// The text at the key path equals (TDOPredicateEqualTo) or begins with
// (TDOPredicateBeginsWith) `value`, ignoring case: both sides are lower-cased
// by the locale's rules (so a Turkish dotted capital I matches i under the
// Turkish locale) and then compared as QString::compare with
// Qt::CaseInsensitive does, which folds case only: accents still count
// ("café" is not "cafe"). A missing or non-text value never matches. Any
// other comparison matches nothing.
TDOPredicatePtr TDOCaseInsensitiveTextPredicate(const QString& keyPath, const QString& value, int comparison,
                                                const QLocale& locale = QLocale());

// ---- a row's check mark ----
// "%K == YES": on.
TDOPredicatePtr TDOCheckMarkOnPredicate(const QString& key);
// "%K == NO && (%K == NIL || %K == NO)": the key is NO and the other key is not YES.
TDOPredicatePtr TDOCheckMarkOffPredicate(const QString& key, const QString& otherKey);
// "%K == NIL || (%K != NIL && %K == NO)": the first key has no value, or the
// second is NO (pass one key twice for "not YES").
TDOPredicatePtr TDOCheckMarkNotOnPredicate(const QString& key, const QString& otherKey);

// ---- predicates of code ----
// A predicate that runs `test`; it must read only the key paths it names (the
// live fetches trust them) and say whether it reads the clock.
TDOPredicatePtr TDOPredicateWithBlock(const QString& format, const QStringList& keyPaths,
                                      std::function<bool(const TDOObject*)> test, bool dependsOnTime = false);
