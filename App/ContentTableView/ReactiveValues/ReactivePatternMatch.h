#pragma once
// Turns conditions into an object value: the result of the first case, in the
// order added, whose condition holds, else the default result. Conditions are
// condition texts parsed against the pattern's environment of named boolean
// sources. The value is replaced, and pushed, only when the new result is
// neither identical nor equal to the current one.
//
// Adding a case does not recompute: add all cases, then set the default. The
// result is kept until a condition pushes a change, so reading it costs
// nothing.

#include "App/ContentTableView/ReactiveValues/ReactiveExpressionParser.h"
#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"

#include <vector>

namespace velloc {

struct ConditionResultPair {
    ReactiveBooleanValueSourcePtr sourceExpression;
    QVariant result;
};

class ReactivePatternMatch : public ReactiveObjectSourceImplementation, public ReactiveBooleanValueSink {
public:
    static std::shared_ptr<ReactivePatternMatch> patternForEnvironment(const ReactiveEnvironment& environment);
    explicit ReactivePatternMatch(const ReactiveEnvironment& environment);

    // Parses the condition (throws ReactiveExpressionParserException for a bad
    // text), registers with it and appends the case.
    void addPattern(const QString& condition, const QVariant& result);
    // Stores the default, then recomputes and pushes if the value changed.
    void setDefaultResult(const QVariant& result);
    const QVariant& defaultResult() const { return defaultResult_; }

    // The result as of the last change of a condition (every condition
    // pushes its changes): conditions are read again only after a case was
    // added and nothing recomputed since.
    QVariant value() override;
    const ReactiveEnvironment& environment() const { return environment_; }
    const std::vector<ConditionResultPair>& cases() const { return cases_; }
    // The base description, then one "    condition ==> result" line per case
    // and the default result, in braces.
    QString description() override;

private:
    void booleanValueSourceChangedTo(ReactiveBooleanValueSource* source, bool value) override;
    void recompute();

    QVariant value_;
    bool stale_ = true;
    std::vector<ConditionResultPair> cases_;
    QVariant defaultResult_;
    ReactiveEnvironment environment_;
};

} // namespace velloc
