/*
 * Inverts a boolean source without storing a value of its own: reads and pushes both pass through
 * flipped, and the factory registers the negation as a sink once it is constructed.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanNegation.h"

namespace velloc {

std::shared_ptr<ReactiveBooleanNegation> ReactiveBooleanNegation::negationWithSource(ReactiveBooleanValueSourcePtr source)
{
    struct Made : ReactiveBooleanNegation {
        explicit Made(ReactiveBooleanValueSourcePtr s) : ReactiveBooleanNegation(std::move(s)) {}
    };
    auto negation = std::make_shared<Made>(std::move(source));
    // The source is given a plain pointer, not a share in ownership.
    negation->source_->addBooleanValueSink(negation.get());
    return negation;
}

QString ReactiveBooleanNegation::description()
{
    return QStringLiteral("!") + source_->description();
}

void ReactiveBooleanNegation::booleanValueSourceChangedTo(ReactiveBooleanValueSource*, bool value)
{
    pushNewValue(!value);
}

} // namespace velloc
