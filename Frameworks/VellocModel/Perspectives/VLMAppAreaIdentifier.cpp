#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"

#include "VellocModel/VLMTr.h"

#include <vector>

// The match is exact, case included. None means the identifier is not built in, and
// CustomPerspective is never returned.
std::optional<VLMAppAreaIdentifier> VLMAppAreaIdentifier::fromBuiltInPerspectiveRawValue(const QString& identifier)
{
    if (identifier == VLMSidebarTabIdentifierInbox) return VLMAppAreaIdentifier(Inbox);
    if (identifier == VLMSidebarTabIdentifierProjects) return VLMAppAreaIdentifier(Projects);
    if (identifier == VLMSidebarTabIdentifierTags) return VLMAppAreaIdentifier(Tags);
    if (identifier == VLMSidebarTabIdentifierForecast) return VLMAppAreaIdentifier(Forecast);
    if (identifier == VLMSidebarTabIdentifierFlaggedItems) return VLMAppAreaIdentifier(Flagged);
    if (identifier == VLMSidebarTabIdentifierNearbyItems) return VLMAppAreaIdentifier(Nearby);
    if (identifier == VLMSidebarTabIdentifierReview) return VLMAppAreaIdentifier(Review);
    // Changed and Completed are also known by a legacy identifier. Reading one and writing it back
    // through builtInPerspectiveIdentifier gives the current form.
    if (identifier == VLMChangedPerspectiveIdentifier || identifier == VLMLegacyChangedPerspectiveIdentifier)
        return VLMAppAreaIdentifier(Changed);
    if (identifier == VLMCompletedPerspectiveIdentifier || identifier == VLMLegacyCompletedPerspectiveIdentifier)
        return VLMAppAreaIdentifier(Completed);
    return std::nullopt;
}

// Built on the first call and kept for the life of the program, so the reference stays valid.
// CustomPerspective is in the list, so code that walks it must expect an area without a URL.
const std::vector<VLMAppAreaIdentifier>& VLMAppAreaIdentifier::allAreas()
{
    static const std::vector<VLMAppAreaIdentifier> areas = {Inbox, Projects, Tags, Forecast, Flagged, Nearby,
                                                            Review, Changed, Completed, CustomPerspective};
    return areas;
}

QString VLMAppAreaIdentifier::builtInPerspectiveIdentifier() const
{
    switch (value_) {
    case Inbox: return VLMSidebarTabIdentifierInbox;
    case Projects: return VLMSidebarTabIdentifierProjects;
    case Tags: return VLMSidebarTabIdentifierTags;
    case Forecast: return VLMSidebarTabIdentifierForecast;
    case Flagged: return VLMSidebarTabIdentifierFlaggedItems;
    case Nearby: return VLMSidebarTabIdentifierNearbyItems;
    case Review: return VLMSidebarTabIdentifierReview;
    case Changed: return VLMChangedPerspectiveIdentifier;
    case Completed: return VLMCompletedPerspectiveIdentifier;
    // Leaves the switch for the empty string below: a custom perspective has no fixed identifier.
    case CustomPerspective: break;
    }
    return {};
}

// These strings are not translated, unlike localizedName, and they form the path of
// applicationURL. Changing one changes the area's URL.
QString VLMAppAreaIdentifier::rawValue() const
{
    switch (value_) {
    case Inbox: return QStringLiteral("inbox");
    case Projects: return QStringLiteral("projects");
    case Tags: return QStringLiteral("tags");
    case Forecast: return QStringLiteral("forecast");
    case Flagged: return QStringLiteral("flagged");
    case Nearby: return QStringLiteral("nearby");
    case Review: return QStringLiteral("review");
    case Changed: return QStringLiteral("changed");
    case Completed: return QStringLiteral("completed");
    case CustomPerspective: return QStringLiteral("customPerspective");
    }
    return {};
}

QString VLMAppAreaIdentifier::localizedName() const
{
    switch (value_) {
    case Inbox: return VLMTr::tr("Inbox");
    case Projects: return VLMTr::tr("Projects");
    case Tags: return VLMTr::tr("Tags");
    case Forecast: return VLMTr::tr("Forecast");
    case Flagged: return VLMTr::tr("Flagged");
    case Nearby: return VLMTr::tr("Nearby");
    case Review: return VLMTr::tr("Review");
    case Changed: return VLMTr::tr("Changed");
    case Completed: return VLMTr::tr("Completed");
    case CustomPerspective: return VLMTr::tr("Custom Perspective");
    }
    return {};
}

std::optional<QUrl> VLMAppAreaIdentifier::applicationURL() const
{
    if (value_ == CustomPerspective)
        return std::nullopt;
    return QUrl(QStringLiteral("velloc:///") + rawValue());
}

QString VLMAppAreaIdentifierLocalizedName(VLMAppAreaIdentifier area) { return area.localizedName(); }
