#pragma once
// The rules of a custom perspective (docs/perspective-rules.md): a tree read
// from the settings' property list and written back to it, and compiled
// into a predicate over actions.
//
// The property list is other clients' (synced, imported): reading never
// fails. A rule whose name this version does not know, or whose value does
// not have the form its name asks for, becomes an Unknown rule that keeps the
// value exactly as it was read. A rule read from a property list writes that
// same property list back, so a round trip through this version changes
// nothing, known or not; only rules made here (allOf, ...) are written anew
// (their parts each as they were read).
//
// A tree holding any rule that cannot be applied compiles to a predicate that
// matches nothing: a perspective that cannot say what it shows shows nothing
// rather than everything.
//
// Values are immutable and cheap to copy (the tree is shared).

#include "VellocModel/TesselDataObjects/TDOPredicate.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class VLMEditingContext;

class VLMPerspectiveRule {
public:
    enum class Type {
        All, Any, None,                                           // aggregates: a list of rules
        Availability, Status, Tags, Untagged, Container, Inbox, Date, Duration, Text, Kind,
        Unknown,                                                  // unknown or malformed, kept as read
    };

    // The empty "all": every action (what a perspective without rules shows
    // is the caller's choice; see VLMCustomPerspectiveSettings).
    VLMPerspectiveRule();
    static VLMPerspectiveRule fromPropertyList(const QVariant& propertyList);
    static VLMPerspectiveRule allOf(std::vector<VLMPerspectiveRule> rules);
    static VLMPerspectiveRule anyOf(std::vector<VLMPerspectiveRule> rules);
    static VLMPerspectiveRule noneOf(std::vector<VLMPerspectiveRule> rules);
    // {name: value}, read as if it came from a property list.
    static VLMPerspectiveRule rule(const QString& name, const QVariant& value);

    QVariant propertyList() const;
    Type type() const;
    bool isAggregate() const;
    // The rule's key ("availability"); empty when what was read was not a one-key dictionary.
    QString name() const;
    QVariant value() const;                               // the rule's value as read
    const std::vector<VLMPerspectiveRule>& rules() const; // an aggregate's rules

    // Whether this rule and every rule inside it can be applied.
    bool isApplicable() const;
    // One line per rule that cannot be applied, outermost first ("unknown rule
    // \"color\"", "\"date\": relation \"soon\" is not known"); for logs and
    // diagnostics, not translated.
    QStringList problems() const;
    // Whether the answer moves with the clock (a date "today", "next 3 days").
    bool dependsOnTime() const;

    // The predicate over actions (Task). Matches nothing when !isApplicable().
    // Dates relative to now read the evaluated object's editing context's clock.
    TDOPredicatePtr predicate() const;
    // The first moment after `now` at which the answer for some action of
    // `context` may change by the clock alone: the next local midnight, and
    // for relations reaching to now ("next", "last") the moment an action's
    // date passes. Invalid when the rule does not depend on time.
    QDateTime nextTimeBoundary(const QDateTime& now, const VLMEditingContext* context) const;

    // Two rules are equal when they write the same property list.
    bool operator==(const VLMPerspectiveRule& other) const;

    struct Node;

private:
    friend struct VLMPerspectiveRuleBuilder;
    explicit VLMPerspectiveRule(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
    std::shared_ptr<const Node> node_;
};

// The rule names and their values, as stored.
inline const QString VLMPerspectiveRuleAll = QStringLiteral("all");
inline const QString VLMPerspectiveRuleAny = QStringLiteral("any");
inline const QString VLMPerspectiveRuleNone = QStringLiteral("none");
inline const QString VLMPerspectiveRuleAvailability = QStringLiteral("availability");
inline const QString VLMPerspectiveRuleStatus = QStringLiteral("status");
inline const QString VLMPerspectiveRuleTags = QStringLiteral("tags");
inline const QString VLMPerspectiveRuleUntagged = QStringLiteral("untagged");
inline const QString VLMPerspectiveRuleContainer = QStringLiteral("container");
inline const QString VLMPerspectiveRuleInbox = QStringLiteral("inbox");
inline const QString VLMPerspectiveRuleDate = QStringLiteral("date");
inline const QString VLMPerspectiveRuleDuration = QStringLiteral("duration");
inline const QString VLMPerspectiveRuleText = QStringLiteral("text");
inline const QString VLMPerspectiveRuleKind = QStringLiteral("kind");
// Rules nest at most this deep; a deeper one cannot be applied (and is kept).
inline constexpr int VLMPerspectiveRuleMaximumDepth = 32;
