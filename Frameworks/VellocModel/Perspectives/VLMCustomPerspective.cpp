/*
 * Presents a stored perspective object through the same interface as the built-in tabs. It keeps
 * no copy of the name or settings: calls are forwarded to the object, and changes to the object's
 * name or settings are passed on to this wrapper's own observers.
 */
#include "VellocModel/Perspectives/VLMCustomPerspective.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMPerspective.h"

VLMCustomPerspective::VLMCustomPerspective(VLMPerspective* perspective) : perspective_(perspective)
{
    using platform::KeyValueChange;
    // Observed with the prior option so that each change arrives twice, and the will and did calls
    // stay paired.
    nameObservation_ = perspective_->addObserver(VLMPerspectiveName, platform::KeyValueObservingOptionPrior, [this](const KeyValueChange& c) {
        c.isPrior ? willChangeValueForKey(VLMPerspectiveProtocolNameKey) : didChangeValueForKey(VLMPerspectiveProtocolNameKey);
    });
    settingsObservation_ = perspective_->addObserver(VLMPerspectiveSettings, platform::KeyValueObservingOptionPrior,
                                                     [this](const KeyValueChange& c) { c.isPrior ? willChangeSettings() : didChangeSettings(); });
}

VLMCustomPerspective::~VLMCustomPerspective() = default;

// The deletion test comes first, so a deleted or invalidated object is not asked for its context.
bool VLMCustomPerspective::isLive() const
{
    return !perspective_->hasBeenDeletedOrInvalidated() && perspective_->editingContext();
}

QString VLMCustomPerspective::identifier() const { return perspective_->identifier(); }
QString VLMCustomPerspective::name() const { return perspective_->displayName(); }

std::optional<VLMAppAreaIdentifier> VLMCustomPerspective::appAreaIdentifier() const
{
    // Changed and Completed are custom perspectives with fixed identifiers and have areas of their
    // own; any other identifier that names no area falls under CustomPerspective.
    if (auto area = VLMAppAreaIdentifier::fromBuiltInPerspectiveRawValue(identifier()))
        return area;
    return VLMAppAreaIdentifier(VLMAppAreaIdentifier::CustomPerspective);
}

bool VLMCustomPerspective::isReserved() const { return perspective_->isReserved(); }
bool VLMCustomPerspective::alwaysOpenInNewWindow() const { return perspective_->alwaysOpenInNewWindow(); }
void VLMCustomPerspective::setAlwaysOpenInNewWindow(bool on) { perspective_->setAlwaysOpenInNewWindow(on); }
QVariantMap VLMCustomPerspective::keyComboDictionary() const { return perspective_->keyComboDictionary(); }
bool VLMCustomPerspective::setKeyComboDictionary(const QVariantMap& dictionary) { return perspective_->setKeyComboDictionary(dictionary); }

VLMCustomPerspectiveSettings VLMCustomPerspective::customSettings() const { return VLMCustomPerspectiveSettings(perspective_); }

std::shared_ptr<const VLMPerspectiveSettingsProtocol> VLMCustomPerspective::perspectiveSettings() const
{
    return std::make_shared<VLMCustomPerspectiveSettings>(perspective_);
}

VLMEditingContext* VLMCustomPerspective::editingContext() const
{
    // Callers must expect null here once the perspective has been deleted or has lost its context.
    return isLive() ? perspective_->vlmEditingContext() : nullptr;
}
