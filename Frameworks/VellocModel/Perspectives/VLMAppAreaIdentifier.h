#pragma once
// Where in the application a perspective lives: the sidebar tabs (the
// built-in perspectives' identifiers) and the application's areas, with the
// names a person reads and the URLs that open them.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

// ---- the sidebar tabs: the built-in perspectives, in tab order ----
inline const QString VLMSidebarTabIdentifierInbox = QStringLiteral("Inbox");
inline const QString VLMSidebarTabIdentifierProjects = QStringLiteral("Projects");
inline const QString VLMSidebarTabIdentifierTags = QStringLiteral("Tags");
inline const QString VLMSidebarTabIdentifierForecast = QStringLiteral("Forecast");
inline const QString VLMSidebarTabIdentifierFlaggedItems = QStringLiteral("Flagged");
inline const QString VLMSidebarTabIdentifierNearbyItems = QStringLiteral("Nearby");
inline const QString VLMSidebarTabIdentifierReview = QStringLiteral("Review");
inline const QString VLMSidebarTabIdentifierSearch = QStringLiteral("Search");

// Older versions had the Changed and Completed perspectives built in; they
// are custom perspectives now, with these fixed identifiers.
inline const QString VLMLegacyChangedPerspectiveIdentifier = QStringLiteral("Changed");
inline const QString VLMLegacyCompletedPerspectiveIdentifier = QStringLiteral("Completed");
inline const QString VLMChangedPerspectiveIdentifier = QStringLiteral("ProcessChanged");
inline const QString VLMCompletedPerspectiveIdentifier = QStringLiteral("ProcessCompleted");

class VLMAppAreaIdentifier {
public:
    enum Value { Inbox, Projects, Tags, Forecast, Flagged, Nearby, Review, Changed, Completed, CustomPerspective };

    constexpr VLMAppAreaIdentifier(Value value) : value_(value) {}
    // The area of a perspective identifier: a tab's, the Changed and Completed
    // perspectives' (current or legacy identifier); none for anything else
    // (the Search tab has no area of its own).
    static std::optional<VLMAppAreaIdentifier> fromBuiltInPerspectiveRawValue(const QString& identifier);
    // Every area, in the order above.
    static const std::vector<VLMAppAreaIdentifier>& allAreas();

    Value value() const { return value_; }
    // The perspective that shows the area; empty for CustomPerspective.
    QString builtInPerspectiveIdentifier() const;
    // A stable name for logs and saved state ("inbox", "customPerspective").
    QString rawValue() const;
    QString localizedName() const;
    // The URL that opens the area ("velloc:///inbox"); none for CustomPerspective
    // (a custom perspective's URL is its own: VLMPerspective::urlInFile).
    std::optional<QUrl> applicationURL() const;

    bool operator==(const VLMAppAreaIdentifier&) const = default;

private:
    Value value_;
};

QString VLMAppAreaIdentifierLocalizedName(VLMAppAreaIdentifier area);
