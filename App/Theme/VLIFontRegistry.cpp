/*
 * Keeps the active font set in step with the theme: the shared registry is made on first use,
 * becomes the coordinator's font delegate, and then rebuilds its set on each change, telling
 * clients and observers before and after.
 */
#include "App/Theme/VLIFontRegistry.h"

#include "Platform/NotificationCenter.h"

namespace velloc {

namespace {
// Not destroyed at exit: the registry is a delegate, and the coordinators it
// would take itself from may be gone by then.
std::unique_ptr<VLIFontRegistry>& sharedSlot()
{
    static auto* const slot = new std::unique_ptr<VLIFontRegistry>;
    return *slot;
}
} // namespace

VLIFontRegistry::VLIFontRegistry(VLIFontRegistryFontSet activeSet) : activeSet_(std::move(activeSet)) {}

VLIFontRegistry* VLIFontRegistry::sharedFontRegistry()
{
    if (!sharedSlot()) {
        VLIThemeCoordinator* coordinator = VLIThemeCoordinator::sharedCoordinator();
        sharedSlot() = std::make_unique<VLIFontRegistry>(
            VLIFontRegistryFontSet::makeFromContentBaseFontDescriptor(coordinator->lastPostedContentBaseFontDescriptor()));
        // The coordinator is given a plain pointer; ownership stays with the slot.
        coordinator->setFontCollectionDelegate(sharedSlot().get());
    }
    return sharedSlot().get();
}

void VLIFontRegistry::setSharedFontRegistry(std::unique_ptr<VLIFontRegistry> registry) { sharedSlot() = std::move(registry); }

void VLIFontRegistry::themeContentBaseFontDescriptorWillChangeWithTheme(VLIThemeCoordinator*, const TAFontDescriptor&)
{
    VLIFontRegistryClientRegistry::willChangeFontRegistry(this);
    platform::NotificationCenter::defaultCenter().postNotification(VLIFontRegistryConfigurationWillChangeNotification, this);
}

void VLIFontRegistry::themeContentBaseFontDescriptorDidChangeWithTheme(VLIThemeCoordinator* theme)
{
    // Replaced before anyone is told, so clients and observers that ask now find the new set. The
    // order of telling mirrors the will-change: observers first here, clients first there.
    activeSet_ = VLIFontRegistryFontSet::makeFromContentBaseFontDescriptor(theme->lastPostedContentBaseFontDescriptor());
    platform::NotificationCenter::defaultCenter().postNotification(VLIFontRegistryConfigurationDidChangeNotification, this);
    VLIFontRegistryClientRegistry::didChangeFontRegistry(this);
}

} // namespace velloc
