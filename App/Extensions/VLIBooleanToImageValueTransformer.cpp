/*
 * Chooses between two stored icons by the type and then the truth of a variant. Only Booleans and
 * numbers can select the true image; whatever else comes in ends at the false one.
 */
#include "App/Extensions/VLIBooleanToImageValueTransformer.h"

#include "App/Theme/VLIToolbarImages.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBooleanToImage, "velloc.extensions.booleantoimage")

namespace velloc {

VLIBooleanToImageValueTransformer::VLIBooleanToImageValueTransformer(QIcon falseImage, QIcon trueImage)
    : falseImage_(std::move(falseImage)), trueImage_(std::move(trueImage))
{
}

VLIBooleanToImageValueTransformer VLIBooleanToImageValueTransformer::withImageNames(const QString& falseImageName, const QString& trueImageName)
{
    return VLIBooleanToImageValueTransformer(VLIToolbarImage(falseImageName), VLIToolbarImage(trueImageName));
}

QIcon VLIBooleanToImageValueTransformer::transformedValue(const QVariant& value) const
{
    // Tested before the type, so a missing value is not logged as a wrong one.
    if (!value.isValid() || value.isNull())
        return falseImage_;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        // Any nonzero integer counts as true: 2 and -1 give the true image, 0 the false one. The
        // string "true" never gets here and shows as false.
        return value.toBool() ? trueImage_ : falseImage_;
    default:
        // Not a Boolean: shown as false (and noted for whoever passed it).
        qCDebug(lcBooleanToImage, "Value of type %s is not a Boolean; shown as false.", value.typeName());
        return falseImage_;
    }
}

} // namespace velloc
