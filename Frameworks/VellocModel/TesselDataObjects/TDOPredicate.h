#pragma once
// A predicate over model objects: a small tree of predicate objects evaluated
// in memory against stored and derived keys. Live fetches and perspectives
// keep their sets up to date by asking which key paths a predicate reads: a
// change to an object that touches none of them cannot change its membership.
//
// Predicates are immutable once made and shared (TDOPredicatePtr).

#include <QSet>
#include <QString>
#include <memory>

class TDOObject;

class TDOPredicate {
public:
    virtual ~TDOPredicate() = default;
    virtual bool evaluateWithObject(const TDOObject* object) const = 0;
    // Every key path the answer depends on, relative to the evaluated object
    // ("name", "containingProjectInfo.status"). A predicate that depends on
    // the clock as well (a date "today") says so with dependsOnTime.
    virtual void collectKeyPaths(QSet<QString>& keyPaths) const = 0;
    virtual bool dependsOnTime() const { return false; }
    // For diagnostics and tests: "name ==[c] \"milk\"", "(a AND b)".
    virtual QString predicateFormat() const = 0;
};

using TDOPredicatePtr = std::shared_ptr<const TDOPredicate>;
