#pragma once
// The opposite of one boolean source.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"

namespace velloc {

class ReactiveBooleanNegation : public ReactiveBooleanSourceImplementation, public ReactiveBooleanValueSink {
public:
    static std::shared_ptr<ReactiveBooleanNegation> negationWithSource(ReactiveBooleanValueSourcePtr source);

    // Read on demand, never cached.
    bool value() override { return !source_->value(); }
    const ReactiveBooleanValueSourcePtr& source() const { return source_; }
    // "!source".
    QString description() override;

protected:
    explicit ReactiveBooleanNegation(ReactiveBooleanValueSourcePtr source) : source_(std::move(source)) {}

private:
    // Passes on the opposite of every push without comparing: a source that
    // pushes only on change makes the negation do the same.
    void booleanValueSourceChangedTo(ReactiveBooleanValueSource* source, bool value) override;

    ReactiveBooleanValueSourcePtr source_;
};

} // namespace velloc
