/*
 * Hands out shared objects that hold a text field's colours and hidden flag. A request goes to
 * propertiesWithDisplayStyle, which searches one process-wide list and, on a miss, builds an
 * object whose constructor asks the colour provider for all its colours at once. An appearance
 * observer empties the same list, but objects already handed out keep the colours they were built
 * with, so their holders have to ask again. Nothing here locks, so the list relies on being used
 * from one thread.
 */
#include "App/ContentTableView/VLITextFieldConditionalProperties.h"

#include "App/ContentTableView/ConditionalDisplayColors.h"

#include <vector>

namespace velloc {

namespace {

struct PropertiesCache {
    // In creation order; few combinations exist, so a list is enough.
    std::vector<VLITextFieldConditionalProperties::Pointer> entries;
    platform::ObservationToken appearanceObservation;
};

PropertiesCache& propertiesCache()
{
    static PropertiesCache cache;
    // Registers on first use, and again if the token is ever found inactive. The callback captures
    // nothing and goes back through this function; clearing drops only the list's references, so a
    // field still holding a pointer keeps a valid object.
    if (!cache.appearanceObservation.isActive())
        cache.appearanceObservation = ConditionalDisplayColors::addAppearanceChangeObserver([] { propertiesCache().entries.clear(); }, {});
    return cache;
}

// The placeholder keeps to three looks: hidden, hover, and subdued for the rest.
unsigned placeholderStyle(unsigned style)
{
    switch (style) {
    case VLIConditionalDisplayStyleHidden:
    case VLIConditionalDisplayStyleHover:
        return style;
    default:
        return VLIConditionalDisplayStyleSubdued;
    }
}

} // namespace

const VLITextFieldConditionalPropertiesColorProvider* VLITextFieldConditionalPropertiesColorProvider::defaultColorProvider()
{
    static const VLITextFieldConditionalPropertiesDefaultColorProvider provider;
    return &provider;
}

const VLITextFieldConditionalPropertiesColorProvider* VLITextFieldConditionalPropertiesColorProvider::embeddedTextFieldColorProvider()
{
    static const VLITextFieldConditionalPropertiesEmbeddedTextFieldColorProvider provider;
    return &provider;
}

const VLITextFieldConditionalPropertiesColorProvider* VLITextFieldConditionalPropertiesColorProvider::sidebarColorProvider()
{
    static const VLITextFieldConditionalPropertiesSidebarColorProvider provider;
    return &provider;
}

QColor VLITextFieldConditionalPropertiesDefaultColorProvider::colorForConditionalDisplay(unsigned style, bool highlight, unsigned dateStatus) const
{
    return ConditionalDisplayColors::shared().platformColorWithConditionalDisplayStyle(style, highlight, dateStatus);
}

QColor VLITextFieldConditionalPropertiesEmbeddedTextFieldColorProvider::colorForConditionalDisplay(unsigned style, bool highlight, unsigned dateStatus) const
{
    // An invalid colour stands for no highlight; text and placeholder colours are the same as the
    // default provider's.
    if (highlight)
        return QColor();
    return ConditionalDisplayColors::shared().platformColorWithConditionalDisplayStyle(style, false, dateStatus);
}

QColor VLITextFieldConditionalPropertiesSidebarColorProvider::colorForConditionalDisplay(unsigned, bool highlight, unsigned dateStatus) const
{
    // The style plays no part in the colour but still counts in the lookup, so two styles with one
    // date status get separate objects, which may differ in their hidden flag.
    return ConditionalDisplayColors::shared().sidebarBadgePlatformColorWithDateStatus(dateStatus, highlight);
}

VLITextFieldConditionalProperties::Pointer VLITextFieldConditionalProperties::propertiesWithDisplayStyle(
    unsigned style, unsigned dateStatus, const VLITextFieldConditionalPropertiesColorProvider* provider)
{
    // Null is replaced before the search, so a null request and an explicit default one find the
    // same entry. Comparing provider addresses works because each accessor returns one static
    // instance.
    if (!provider)
        provider = VLITextFieldConditionalPropertiesColorProvider::defaultColorProvider();
    PropertiesCache& cache = propertiesCache();
    for (const Pointer& properties : cache.entries)
        if (properties->colorProvider_ == provider && properties->hasDisplayStyleAndDateStatus(style, dateStatus))
            return properties;
    cache.entries.push_back(std::make_shared<VLITextFieldConditionalProperties>(Passkey(), style, dateStatus, provider));
    return cache.entries.back();
}

std::size_t VLITextFieldConditionalProperties::cachedPropertiesCount() { return propertiesCache().entries.size(); }

// Passkey can be named only inside the class: make_shared reaches this public constructor, while
// other code has to go through the lookup.
VLITextFieldConditionalProperties::VLITextFieldConditionalProperties(Passkey, unsigned style, unsigned dateStatus,
                                                                     const VLITextFieldConditionalPropertiesColorProvider* provider)
    : colorProvider_(provider ? provider : VLITextFieldConditionalPropertiesColorProvider::defaultColorProvider())
    , displayStyle_(style)
    , dateStatus_(dateStatus)
{
    const QColor textColor = colorProvider_->colorForConditionalDisplay(style, false, dateStatus);
    const QColor placeholderColor = colorProvider_->colorForConditionalDisplay(placeholderStyle(style), false, dateStatus);
    highlightColor_ = colorProvider_->colorForConditionalDisplay(style, true, dateStatus);
    foregroundColor_ = textColor;
    animatedProperties_ = {
        {QStringLiteral("textColor"), textColor},
        {QStringLiteral("placeholderTextColor"), placeholderColor},
        {QStringLiteral("hidden"), style == VLIConditionalDisplayStyleHidden},
    };
}

} // namespace velloc
