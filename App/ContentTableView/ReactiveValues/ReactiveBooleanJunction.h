#pragma once
// Conjunction and disjunction of boolean sources, with a cached value and a
// short circuit: a conjunction stops reading at the first NO, a disjunction at
// the first YES. A push of the short-circuiting value is passed on without
// reading the other sources; only the other value makes them be read again.
//
// The cached value is computed only by a read of value() or by a push, never
// at creation: a combinator nobody has read starts from NO.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"

#include <vector>

namespace velloc {

class ReactiveBooleanJunction : public ReactiveBooleanSourceImplementation, public ReactiveBooleanValueSink {
public:
    bool value() override;
    const std::vector<ReactiveBooleanValueSourcePtr>& sources() const { return sources_; }
    // The sources' descriptions joined by " && " or " || ", in parentheses.
    QString description() override;

protected:
    ReactiveBooleanJunction(std::vector<ReactiveBooleanValueSourcePtr> sources, bool shortCircuitValue);
    void registerWithSources();

private:
    void booleanValueSourceChangedTo(ReactiveBooleanValueSource* source, bool value) override;

    bool cachedValue_ = false;
    const bool shortCircuitValue_;
    std::vector<ReactiveBooleanValueSourcePtr> sources_;
};

class ReactiveBooleanConjunction : public ReactiveBooleanJunction {
public:
    // Registers with each source, in order.
    static std::shared_ptr<ReactiveBooleanConjunction> conjunctionWithSources(std::vector<ReactiveBooleanValueSourcePtr> sources);

protected:
    explicit ReactiveBooleanConjunction(std::vector<ReactiveBooleanValueSourcePtr> sources)
        : ReactiveBooleanJunction(std::move(sources), false)
    {
    }
};

class ReactiveBooleanDisjunction : public ReactiveBooleanJunction {
public:
    static std::shared_ptr<ReactiveBooleanDisjunction> disjunctionWithSources(std::vector<ReactiveBooleanValueSourcePtr> sources);

protected:
    explicit ReactiveBooleanDisjunction(std::vector<ReactiveBooleanValueSourcePtr> sources)
        : ReactiveBooleanJunction(std::move(sources), true)
    {
    }
};

} // namespace velloc
