/*
 * Turns a named model object held in a variant into its name for display and refuses the way back
 * from text to object.
 */
#include "App/ContentTableView/VLIFieldFormatters.h"

#include "Platform/KeyValueObserving.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/Objects/VLMObject.h"

namespace velloc {

std::shared_ptr<VLINamedObjectNameFormatter> VLINamedObjectNameFormatter::formatter()
{
    // Built on the first call and shared by later ones; the formatter has no state of its own to
    // keep apart.
    static const auto shared = std::make_shared<VLINamedObjectNameFormatter>();
    return shared;
}

QString VLINamedObjectNameFormatter::stringForObjectValue(const QVariant& value) const
{
    // The cast gives null for a missing object as well as for one of another type, so both end in
    // the null string below.
    if (auto* named = dynamic_cast<const VLMNamedObject*>(platform::keyValueObjectFromVariant(value)))
        return named->name();
    return {};
}

bool VLINamedObjectNameFormatter::getObjectValue(QVariant* outValue, const QString& /*string*/,
                                                 QString* outErrorDescription) const
{
    TB_NOTREACHED(QStringLiteral("VLINamedObjectNameFormatter cannot convert a string back to an object"));
    // Both out parameters may be null; a caller can ask for just the answer.
    if (outValue)
        *outValue = QVariant();
    if (outErrorDescription)
        *outErrorDescription =
            QStringLiteral("%1 does not support converted from string value back to object value.")
                .arg(QStringLiteral("VLINamedObjectNameFormatter"));
    return false;
}

} // namespace velloc
