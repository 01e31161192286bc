/*
 * Adds to VLIAppearance a set of key paths that must hold colours and validates those itself,
 * leaving all others to the base class.
 */
#include "App/Theme/VLIDefaultThemedAppearance.h"

#include "TesselBase/TBAssertions.h"

namespace velloc {

namespace {
const QSet<QString>& additionalLocalColorKeyPaths()
{
    static const QSet<QString> keyPaths;
    return keyPaths;
}
} // namespace

VLIDefaultThemedAppearance::VLIDefaultThemedAppearance(QStringList subclassNames)
    : VLIAppearance(subclassNames << QStringLiteral("VLIDefaultThemedAppearance"))
{
}

// Declared [[noreturn]] in the header, which is why no value is returned: the rejecting call must
// not come back.
VLIDefaultThemedAppearance* VLIDefaultThemedAppearance::appearance()
{
    TBRejectInvalidCall("VLIDefaultThemedAppearance", Q_FUNC_INFO, QStringLiteral("Clients should use VLIThemedAppearance::appearance() instead."));
}

QSet<QString> VLIDefaultThemedAppearance::additionalLocalKeyPaths() const { return additionalLocalColorKeyPaths(); }

bool VLIDefaultThemedAppearance::validateValueAtKeyPath(const QString& keyPath, platform::Error* outError) const
{
    // The set is empty, so as it stands each key path goes on to the base class; a path added to
    // it would be checked as a colour here.
    if (additionalLocalColorKeyPaths().contains(keyPath)) {
        if (valueForKeyPath(keyPath, TAAppearanceValueType::Color))
            return true;
        return platform::setError(outError, validationErrorForExpectedTypeName(QStringLiteral("color"), keyPath));
    }
    return VLIAppearance::validateValueAtKeyPath(keyPath, outError);
}

} // namespace velloc
