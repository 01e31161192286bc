/*
 * Picks one result out of an ordered list of conditions. This object is a sink of each condition
 * it parses, so a push from one of them reruns the scan, which stores and pushes the result if it
 * differs. Adding a case only marks the stored value stale, and the next read, condition push or
 * new default brings it up to date.
 */
#include "App/ContentTableView/ReactiveValues/ReactivePatternMatch.h"

namespace velloc {

std::shared_ptr<ReactivePatternMatch> ReactivePatternMatch::patternForEnvironment(const ReactiveEnvironment& environment)
{
    return std::make_shared<ReactivePatternMatch>(environment);
}

ReactivePatternMatch::ReactivePatternMatch(const ReactiveEnvironment& environment)
    : environment_(environment)
{
}

void ReactivePatternMatch::addPattern(const QString& condition, const QVariant& result)
{
    ReactiveBooleanValueSourcePtr source = ReactiveExpressionParser::parserForString(condition, environment_).sourceExpression();
    source->addBooleanValueSink(this);
    cases_.push_back({std::move(source), result});
    stale_ = true;
}

void ReactivePatternMatch::setDefaultResult(const QVariant& result)
{
    defaultResult_ = result;
    recompute();
}

QVariant ReactivePatternMatch::value()
{
    if (stale_)
        recompute();
    return value_;
}

void ReactivePatternMatch::booleanValueSourceChangedTo(ReactiveBooleanValueSource*, bool)
{
    recompute();
}

void ReactivePatternMatch::recompute()
{
    // Cleared before sinks are told, so one that calls value() during the push gets the stored
    // value and starts no second scan.
    stale_ = false;
    const QVariant* result = &defaultResult_;
    for (const ConditionResultPair& pair : cases_) {
        // With conditions false, true, true, the second case's result wins and the third is not
        // read.
        if (pair.sourceExpression->value()) {
            result = &pair.result;
            break;
        }
    }
    if (reactiveObjectsEqual(*result, value_))
        return;
    value_ = *result;
    pushNewValue(value_);
}

QString ReactivePatternMatch::description()
{
    QString text = ReactiveObjectSourceImplementation::description() + QStringLiteral("{\n");
    for (const ConditionResultPair& pair : cases_)
        text += QStringLiteral("    %1 ==> %2\n").arg(pair.sourceExpression->description(), reactiveObjectDescription(pair.result));
    text += QStringLiteral("default result: %1\n").arg(reactiveObjectDescription(defaultResult_));
    return text + QStringLiteral("}");
}

} // namespace velloc
