#pragma once
// An object value computed by a block from any number of object and boolean
// inputs; the block is evaluated again whenever an input pushes, and the result
// is pushed when it is not the identical object to the stored one.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"

#include <functional>
#include <vector>

namespace velloc {

class ReactiveObjectValuedExpression : public ReactiveObjectSourceImplementation,
                                       public ReactiveObjectValueSink,
                                       public ReactiveBooleanValueSink {
public:
    using Expression = std::function<QVariant()>;

    // Evaluates the block once (no push), then registers with every input. The
    // block reads the inputs itself; it should capture them weakly or by raw
    // pointer, since the expression already keeps them alive.
    ReactiveObjectValuedExpression(std::vector<ReactiveObjectValueSourcePtr> objectSources,
                                   std::vector<ReactiveBooleanValueSourcePtr> booleanSources,
                                   Expression expression);

    QVariant value() override { return value_; }
    const std::vector<ReactiveObjectValueSourcePtr>& objectSources() const { return objectSources_; }
    const std::vector<ReactiveBooleanValueSourcePtr>& booleanSources() const { return booleanSources_; }
    QString description() override;

private:
    void objectValueSourceChangedTo(ReactiveObjectValueSource* source, const QVariant& value, ReactiveSinkContext context) override;
    void booleanValueSourceChangedTo(ReactiveBooleanValueSource* source, bool value) override;
    void reevaluate();

    std::vector<ReactiveObjectValueSourcePtr> objectSources_;
    std::vector<ReactiveBooleanValueSourcePtr> booleanSources_;
    Expression expression_;
    QVariant value_;
};

} // namespace velloc
