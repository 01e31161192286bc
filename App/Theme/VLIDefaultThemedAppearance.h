#pragma once
// The themed appearance as the default theme has it: the reference a theme's
// keys are checked against (its shared instance, appearanceForClass, serves
// only that). Its own list, VLIDefaultThemedAppearance.plist of the default
// theme, holds every themed key with its light value; a palette that lacks a
// key falls back to it.

#include "App/Theme/VLIAppearance.h"

namespace velloc {

class VLIDefaultThemedAppearance : public VLIAppearance {
public:
    // Refused: clients use VLIThemedAppearance::appearance().
    [[noreturn]] static VLIDefaultThemedAppearance* appearance();

    // Key paths whose values must be colours beyond those the lists name (none).
    QSet<QString> additionalLocalKeyPaths() const override;
    bool validateValueAtKeyPath(const QString& keyPath, platform::Error* outError) const override;

protected:
    friend class TAAppearance;
    VLIDefaultThemedAppearance() : VLIDefaultThemedAppearance(QStringList()) {}
    explicit VLIDefaultThemedAppearance(QStringList subclassNames);
};

} // namespace velloc
