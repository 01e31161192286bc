/*
 * Keeps a flag and pushes it only when it changes, storing it first so code run by the push reads
 * the new value.
 */
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"

namespace velloc {

void ReactiveBooleanVariable::setValue(bool value)
{
    if (value_ == value)
        return;
    value_ = value;
    pushNewValue(value);
}

QString ReactiveBooleanVariable::description()
{
    return QStringLiteral("%1(%2)").arg(identifier_, value_ ? QStringLiteral("YES") : QStringLiteral("NO"));
}

} // namespace velloc
