#pragma once
// The settings of a custom perspective, read from its settings dictionary
// (docs/perspective-rules.md): the rules, the search words on top of them,
// the sidebar filter, the mode, grouping and sorting. A snapshot: the
// perspective makes a new one when its settings change.
//
// The content is what the rules match, and the search words: in project
// mode (perspectiveMode 0) projects (ProjectInfo) whose root actions match;
// in action mode (1) the matching actions, projects' root actions left out.
// Rules this version cannot apply make the content empty, and say so
// (canApplyRules, unapplicableRulesError).

#include "Platform/Error.h"
#include "VellocModel/Perspectives/VLMPerspectiveRule.h"
#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"

#include <QVariantMap>

class VLMPerspective;

class VLMCustomPerspectiveSettings final : public VLMPerspectiveSettingsProtocol {
public:
    VLMCustomPerspectiveSettings(const QString& identifier, const QVariantMap& settings);
    explicit VLMCustomPerspectiveSettings(const VLMPerspective* perspective);

    QString identifier() const override { return identifier_; }
    QString iconName() const override;
    bool isCustom() const override { return true; }
    VLMPerspectiveContentTree contentTree() const override { return VLMPerspectiveContentTree::Custom; }
    QString contentEntityName() const override;
    TDOPredicatePtr contentPredicate() const override;
    QDateTime nextTimeBoundary(const QDateTime& now, const VLMEditingContext* context) const override;
    // The stored filter when it is one this version knows, else the default
    // of the mode the sidebar is in (none stored: remaining projects).
    QString sidebarFilterIdentifier() const override;
    // The stored identifiers when known; else "project" ("none" in action mode) and "manual".
    QString collationIdentifier() const override;
    QString sortIdentifier() const override;

    // The rules as read; without stored rules, every remaining action.
    const VLMPerspectiveRule& rules() const { return rules_; }
    bool hasStoredRules() const { return hasStoredRules_; }
    QString searchFilter() const { return searchFilter_; }
    int perspectiveMode() const { return mode_; }
    bool inTagMode() const;
    // The rules and the search words over actions (Task), whatever the mode.
    TDOPredicatePtr actionPredicate() const;

    bool canApplyRules() const { return rules_.isApplicable(); }
    // What cannot be applied, one line each (untranslated: for logs).
    QStringList ruleProblems() const { return rules_.problems(); }
    // For the perspective's window: "This perspective uses rules this version
    // of Velloc cannot apply, so it shows nothing." (none when it can apply them).
    platform::Error unapplicableRulesError() const;

    const QVariantMap& propertyList() const { return settings_; }

private:
    QString identifier_;
    QVariantMap settings_;
    VLMPerspectiveRule rules_;
    bool hasStoredRules_ = false;
    QString searchFilter_;
    int mode_ = 0;
};

// VLMErrorDomain: a perspective's rules cannot be applied by this version.
inline constexpr int VLMErrorPerspectiveRulesNotApplicable = 104;
