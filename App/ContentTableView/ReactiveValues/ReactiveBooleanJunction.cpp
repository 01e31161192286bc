/*
 * Combines boolean sources by AND or OR with one algorithm, steered by the value that settles the
 * result alone: NO for a conjunction, YES for a disjunction. Source pushes reach the sinks only
 * when the combined result differs from cachedValue_. The factories first create the object in a
 * shared_ptr and then register it with its sources.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanJunction.h"

namespace velloc {

ReactiveBooleanJunction::ReactiveBooleanJunction(std::vector<ReactiveBooleanValueSourcePtr> sources, bool shortCircuitValue)
    : shortCircuitValue_(shortCircuitValue)
    , sources_(std::move(sources))
{
}

void ReactiveBooleanJunction::registerWithSources()
{
    for (const auto& source : sources_)
        source->addBooleanValueSink(this);
}

bool ReactiveBooleanJunction::value()
{
    // With no sources this start value is the result: YES for an empty conjunction, NO for an
    // empty disjunction.
    bool result = !shortCircuitValue_;
    for (const auto& source : sources_) {
        if (source->value() == shortCircuitValue_) {
            result = shortCircuitValue_;
            break;
        }
    }
    cachedValue_ = result;
    return result;
}

void ReactiveBooleanJunction::booleanValueSourceChangedTo(ReactiveBooleanValueSource*, bool value)
{
    if (value == shortCircuitValue_) {
        if (cachedValue_ == shortCircuitValue_)
            return;
        // Stored before the push, so a nested push of the same value stops at the check above.
        cachedValue_ = shortCircuitValue_;
        pushNewValue(shortCircuitValue_);
        return;
    }
    // value() overwrites cachedValue_, so the old result is saved first. In a disjunction cached
    // as YES, a NO from one source pushes nothing while another still reads YES.
    const bool previous = cachedValue_;
    const bool current = this->value();
    if (current != previous)
        pushNewValue(current);
}

QString ReactiveBooleanJunction::description()
{
    const QString separator = shortCircuitValue_ ? QStringLiteral(" || ") : QStringLiteral(" && ");
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(sources_.size()));
    for (const auto& source : sources_)
        parts.append(source->description());
    return QStringLiteral("(") + parts.join(separator) + QStringLiteral(")");
}

std::shared_ptr<ReactiveBooleanConjunction> ReactiveBooleanConjunction::conjunctionWithSources(std::vector<ReactiveBooleanValueSourcePtr> sources)
{
    // std::make_shared cannot reach the protected constructor; this local subclass offers it a
    // public one.
    struct Made : ReactiveBooleanConjunction {
        explicit Made(std::vector<ReactiveBooleanValueSourcePtr> s) : ReactiveBooleanConjunction(std::move(s)) {}
    };
    auto conjunction = std::make_shared<Made>(std::move(sources));
    conjunction->registerWithSources();
    return conjunction;
}

std::shared_ptr<ReactiveBooleanDisjunction> ReactiveBooleanDisjunction::disjunctionWithSources(std::vector<ReactiveBooleanValueSourcePtr> sources)
{
    struct Made : ReactiveBooleanDisjunction {
        explicit Made(std::vector<ReactiveBooleanValueSourcePtr> s) : ReactiveBooleanDisjunction(std::move(s)) {}
    };
    auto disjunction = std::make_shared<Made>(std::move(sources));
    disjunction->registerWithSources();
    return disjunction;
}

} // namespace velloc
