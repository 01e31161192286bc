/*
 * Keeps the latest result of an expression over several sources and evaluates it again whenever
 * one of them pushes. The expression takes no arguments and the pushed values are ignored, so it
 * has to read its inputs itself.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValuedExpression.h"

namespace velloc {
namespace {
const char expressionContext = 0;
}

ReactiveObjectValuedExpression::ReactiveObjectValuedExpression(std::vector<ReactiveObjectValueSourcePtr> objectSources,
                                                               std::vector<ReactiveBooleanValueSourcePtr> booleanSources,
                                                               Expression expression)
    : objectSources_(std::move(objectSources))
    , booleanSources_(std::move(booleanSources))
    , expression_(std::move(expression))
{
    // Evaluated before registering, so a source that pushes later is compared with a real result.
    value_ = expression_();
    for (const auto& source : objectSources_)
        source->addObjectValueSink(this, &expressionContext);
    for (const auto& source : booleanSources_)
        source->addBooleanValueSink(this);
}

void ReactiveObjectValuedExpression::objectValueSourceChangedTo(ReactiveObjectValueSource*, const QVariant&, ReactiveSinkContext)
{
    reevaluate();
}

void ReactiveObjectValuedExpression::booleanValueSourceChangedTo(ReactiveBooleanValueSource*, bool)
{
    reevaluate();
}

void ReactiveObjectValuedExpression::reevaluate()
{
    QVariant result = expression_();
    // Identity is stricter than equality: a result going from 1 to 1.0 is pushed.
    if (reactiveObjectsIdentical(result, value_))
        return;
    // Stored before the push, so a push that leads back here compares with the newest result.
    value_ = std::move(result);
    pushNewValue(value_);
}

QString ReactiveObjectValuedExpression::description()
{
    return QStringLiteral("[object valued expression with input sources:\n%1\n%2\n]")
        .arg(reactiveSourceListDescription(objectSources_), reactiveSourceListDescription(booleanSources_));
}

} // namespace velloc
