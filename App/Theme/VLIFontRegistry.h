#pragma once
// The interface fonts of the current theme: the active font set, built from
// the theme coordinator's content base font and replaced as a whole when that
// font changes. Around the swap, clients hear fontRegistryWillChange (then
// VLIFontRegistryConfigurationWillChangeNotification is posted) and, once the
// new set is active, VLIFontRegistryConfigurationDidChangeNotification is
// posted and clients hear fontRegistryDidChange. Between the two the old set
// stays active.

#include "App/Theme/VLIFontRegistryClientRegistry.h"
#include "App/Theme/VLIFontRegistryFontSet.h"
#include "App/Theme/VLIThemeCoordinator.h"

#include <QString>
#include <memory>

namespace velloc {

// Object: the registry; no user info.
inline const QString VLIFontRegistryConfigurationWillChangeNotification = QStringLiteral("VLIFontRegistryConfigurationWillChangeNotification");
inline const QString VLIFontRegistryConfigurationDidChangeNotification = QStringLiteral("VLIFontRegistryConfigurationDidChangeNotification");

class VLIFontRegistry : public VLIThemeCoordinatorDelegate {
public:
    explicit VLIFontRegistry(VLIFontRegistryFontSet activeSet);

    // Made on first use from the shared coordinator's base font, and made
    // that coordinator's font-collection delegate.
    static VLIFontRegistry* sharedFontRegistry();
    // Replaces the shared registry; none: the next sharedFontRegistry() makes one.
    static void setSharedFontRegistry(std::unique_ptr<VLIFontRegistry> registry);

    static void addFontRegistryClient(VLIFontRegistryClient* client) { VLIFontRegistryClientRegistry::addFontRegistryClient(client); }
    static void removeFontRegistryClient(VLIFontRegistryClient* client) { VLIFontRegistryClientRegistry::removeFontRegistryClient(client); }

    const VLIFontRegistryFontSet& activeSet() const { return activeSet_; }
    const VLIFontRegistryConfigurationIdentifier& preferredConfigurationIdentifier() const { return activeSet_.configurationIdentifier; }

    // Several accessors share a field: they return the very same font.
    const QFont& forecastSidebarMiniLabelFont() const { return activeSet_.forecastSidebarMiniLabelFont; }
    const QFont& forecastSidebarLabelFont() const { return activeSet_.forecastSidebarLabelFont; }
    const QFont& noContentTitleFont() const { return activeSet_.noContentTitleFont; }
    const QFont& noContentNoteFont() const { return activeSet_.noContentNoteFont; }
    const QFont& noteBodyFont() const { return activeSet_.noteFont; }
    const QFont& actionTitleFont() const { return activeSet_.actionFont; }
    const QFont& sidebarTitleFont() const { return activeSet_.actionFont; }
    const QFont& sidebarBadgeCountFont() const { return activeSet_.actionFont; }
    const QFont& actionGroupTitleFont() const { return activeSet_.actionGroupFont; }
    const QFont& disclosureTriangleFont() const { return activeSet_.actionGroupFont; }
    const QFont& projectTitleFont() const { return activeSet_.minorCollationGroupFont; }
    const QFont& tagTitleFont() const { return activeSet_.minorCollationGroupFont; }
    const QFont& collationGroupTitleFont() const { return activeSet_.minorCollationGroupFont; }
    const QFont& forecastMinorCollationGroupTitleFont() const { return activeSet_.minorCollationGroupFont; }
    const QFont& folderTitleFont() const { return activeSet_.majorCollationGroupFont; }
    const QFont& majorCollationGroupTitleFont() const { return activeSet_.majorCollationGroupFont; }
    const QFont& metadataFont() const { return activeSet_.metadataFont; }
    const QFont& dateTimeMetadataFont() const { return activeSet_.metadataFont; }
    const QFont& inheritedDateTimeMetadataFont() const { return activeSet_.inheritedMetadataFont; }

    // VLIThemeCoordinatorDelegate
    void themeContentBaseFontDescriptorWillChangeWithTheme(VLIThemeCoordinator* theme, const TAFontDescriptor& toValue) override;
    void themeContentBaseFontDescriptorDidChangeWithTheme(VLIThemeCoordinator* theme) override;

private:
    VLIFontRegistryFontSet activeSet_;
};

} // namespace velloc
