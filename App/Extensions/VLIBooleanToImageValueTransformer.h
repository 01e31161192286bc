#pragma once
// Turns a Boolean value into one of two images (the perspectives list shows
// its flags this way). No value, false, and any value that is not a Boolean
// or a number give the false image: a value of another type is a caller's
// slip, never a reason to stop. One way only.

#include <QIcon>
#include <QVariant>

namespace velloc {

class VLIBooleanToImageValueTransformer {
public:
    VLIBooleanToImageValueTransformer(QIcon falseImage, QIcon trueImage);
    // Both images by name from the application's images (the toolbar's set,
    // the theme's where it has them).
    static VLIBooleanToImageValueTransformer withImageNames(const QString& falseImageName, const QString& trueImageName);

    const QIcon& falseImage() const { return falseImage_; }
    const QIcon& trueImage() const { return trueImage_; }
    static bool allowsReverseTransformation() { return false; }

    QIcon transformedValue(const QVariant& value) const;

private:
    QIcon falseImage_;
    QIcon trueImage_;
};

} // namespace velloc
