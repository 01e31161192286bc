#pragma once
// A built-in perspective: one of the sidebar tabs, with its settings in this
// database. The tabs' defaults are fixed (VLMBuiltinPerspectiveSettings);
// what a person changed is stored in a database setting of the tab
// (VLMPerspectiveWrapper::settingNameForBuiltinIdentifier), so it syncs with
// the database and undoes like any setting. The application's parts of the
// tabs (image, view controllers) are handed over once at start.
//
// Instances are made and owned by the database's VLMPerspectiveWrapper.

#include "Platform/ObservationToken.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspectiveSettings.h"
#include "VellocModel/Perspectives/VLMPerspectiveProtocol.h"

#include <map>

class VLMPerspectiveWrapper;

class VLMBuiltinPerspective final : public VLMPerspectiveProtocol {
public:
    // ---- the tabs ----
    static bool isBuiltInPerspectiveIdentifier(const QString& identifier);
    // The tab's defaults with the application's parts; none for another identifier.
    static std::optional<VLMBuiltinPerspectiveSettings> builtinPerspectiveSettingsWithIdentifier(const QString& identifier);
    // The application's parts, by tab identifier (other identifiers are
    // ignored); a tab named again gets the new parts.
    static void extendBuiltinPerspectiveSettings(const std::map<QString, VLMBuiltinPerspectiveExtension>& extensions);
    // The tab's title ("Inbox"); empty for another identifier.
    static QString tabTitleForBuiltinIdentifier(const QString& identifier);

    // ---- one tab in one database ----
    VLMBuiltinPerspective(const QString& identifier, VLMPerspectiveWrapper* wrapper);
    ~VLMBuiltinPerspective() override;

    QString identifier() const override { return identifier_; }
    QString name() const override { return tabTitleForBuiltinIdentifier(identifier_); }
    bool isCustom() const override { return false; }
    std::optional<VLMAppAreaIdentifier> appAreaIdentifier() const override;
    // The Search tab is the application's own (it shows what the search field asks).
    bool isReserved() const override;
    bool alwaysOpenInNewWindow() const override { return cachedSettings().alwaysOpenInNewWindow(); }
    void setAlwaysOpenInNewWindow(bool on) override;
    QVariantMap keyComboDictionary() const override { return cachedSettings().keyComboDictionary(); }
    bool setKeyComboDictionary(const QVariantMap& dictionary) override;
    std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings() const override;
    VLMEditingContext* editingContext() const override;

    // The tab's settings in this database: the defaults with the stored
    // changes (those the tab offers) and the application's parts. Kept until
    // the stored setting changes.
    const VLMBuiltinPerspectiveSettings& cachedSettings() const;
    // Stores what differs from the defaults (nothing: the stored setting goes).
    void setCachedSettings(const VLMBuiltinPerspectiveSettings& settings);
    const VLMBuiltinPerspectiveSettings& defaultSettings() const { return defaults_; }
    bool hasChangedSettings() const;
    // Back to the defaults (the stored setting removed; undoable).
    void revertToDefault();

private:
    QString identifier_;
    VLMPerspectiveWrapper* wrapper_;
    VLMBuiltinPerspectiveSettings defaults_;
    mutable std::optional<VLMBuiltinPerspectiveSettings> cache_;
    mutable quint64 cacheGeneration_ = 0;
    platform::ObservationToken settingObservation_;
};
