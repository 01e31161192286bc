#pragma once
// A custom perspective as the perspectives list sees it: the VLMPerspective
// object of the database behind the common protocol. Its settings are read
// from the object's settings dictionary (VLMCustomPerspectiveSettings), and
// observers of the protocol's keys hear the object's changes.
//
// Made and owned by the database's VLMPerspectiveWrapper, one per object; the
// object stays allocated while the database is open (a deleted one may come
// back with undo), so the pointer stays good.

#include "Platform/ObservationToken.h"
#include "VellocModel/Perspectives/VLMCustomPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"

class VLMPerspective;

class VLMCustomPerspective final : public VLMPerspectiveProtocol {
public:
    explicit VLMCustomPerspective(VLMPerspective* perspective);
    ~VLMCustomPerspective() override;

    VLMPerspective* perspective() const { return perspective_; }
    // Neither deleted nor gone with its database.
    bool isLive() const;

    QString identifier() const override;
    QString name() const override;
    bool isCustom() const override { return true; }
    // CustomPerspective, or Changed / Completed for those two perspectives.
    std::optional<VLMAppAreaIdentifier> appAreaIdentifier() const override;
    bool isReserved() const override;
    bool alwaysOpenInNewWindow() const override;
    void setAlwaysOpenInNewWindow(bool on) override;
    QVariantMap keyComboDictionary() const override;
    bool setKeyComboDictionary(const QVariantMap& dictionary) override;
    std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings() const override;
    VLMEditingContext* editingContext() const override;

    VLMCustomPerspectiveSettings customSettings() const;

private:
    VLMPerspective* perspective_;
    platform::ObservationToken nameObservation_;
    platform::ObservationToken settingsObservation_;
};
