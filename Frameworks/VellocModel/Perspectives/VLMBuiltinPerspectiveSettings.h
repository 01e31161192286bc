#pragma once
// The settings of a built-in perspective (a sidebar tab): the tree it shows,
// its sidebar filter, its action filter ("next", "available", "remaining" or
// its older name "incomplete", "all"), how its rows are grouped and sorted,
// whether the Projects tree shows the inbox, and the application's parts for
// it (its image and view controllers, handed over once at start; see
// VLMBuiltinPerspective::extendBuiltinPerspectiveSettings).
//
// A value. The settable parts are settable by key, as the settings views set
// them; a value a tab does not offer is refused. The database stores only the
// parts that differ from the tab's defaults (propertyListDifferingFrom), and
// reading them back ignores anything the tab does not offer, so another
// client's damaged value never breaks a tab.

#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"

#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// Keys of the settable parts (also the stored form's keys).
inline const QString VLMBuiltinPerspectiveFilterIdentifierKey = QStringLiteral("filterIdentifier");
inline const QString VLMBuiltinPerspectiveSidebarFilterIdentifierKey = QStringLiteral("sidebarFilterIdentifier");
inline const QString VLMBuiltinPerspectiveCollationIdentifierKey = QStringLiteral("collationIdentifier");
inline const QString VLMBuiltinPerspectiveSortIdentifierKey = QStringLiteral("sortIdentifier");
// Stored beside them: the perspective's window and shortcut.
inline const QString VLMBuiltinPerspectiveAlwaysOpenInNewWindowKey = QStringLiteral("alwaysOpenInNewWindow");
inline const QString VLMBuiltinPerspectiveKeyComboKey = QStringLiteral("keyCombo");

// The application's parts of a tab: made by the application, which knows
// their types; the model keeps them without looking inside.
using VLMBuiltinPerspectiveViewControllerFactory = std::function<std::shared_ptr<void>()>;
struct VLMBuiltinPerspectiveExtension {
    QString imageName;                    // "Image"
    QString sidebarViewControllerClass;   // "SidebarViewControllerClass", for logs
    QString contentViewControllerClass;   // "ContentViewControllerClass", for logs
    VLMBuiltinPerspectiveViewControllerFactory makeSidebarViewController;
    VLMBuiltinPerspectiveViewControllerFactory makeContentViewController;
};

class VLMBuiltinPerspectiveSettings final : public VLMPerspectiveSettingsProtocol {
public:
    // No tab (an empty identifier); see defaultSettingsForIdentifier.
    VLMBuiltinPerspectiveSettings() = default;
    // The defaults of a tab; none for an identifier that is not a tab.
    static std::optional<VLMBuiltinPerspectiveSettings> defaultSettingsForIdentifier(const QString& identifier);

    QString identifier() const override { return identifier_; }
    QString iconName() const override;
    bool isCustom() const override { return false; }
    VLMPerspectiveContentTree contentTree() const override { return tree_; }
    // Actions (Task) by the action filter.
    QString contentEntityName() const override;
    TDOPredicatePtr contentPredicate() const override;
    QString sidebarFilterIdentifier() const override { return sidebarFilter_; }
    QString collationIdentifier() const override { return collation_; }
    QString sortIdentifier() const override { return sort_; }

    QString filterIdentifier() const { return filter_; }
    // The Projects tree shows the inbox above the projects (so revealing an
    // inbox item there finds it).
    bool shouldIncludeInbox() const { return includesInbox_; }
    bool alwaysOpenInNewWindow() const { return alwaysOpenInNewWindow_; }
    void setAlwaysOpenInNewWindow(bool on) { alwaysOpenInNewWindow_ = on; }
    // With every key (VLMPerspectiveDefaultKeyComboDictionary when none).
    QVariantMap keyComboDictionary() const { return keyCombo_; }
    bool setKeyComboDictionary(const QVariantMap& dictionary);

    // What the tab offers for a key (empty list: nothing to choose).
    QStringList allowedValuesForKey(const QString& key) const;
    // The settable parts by key; false (nothing changed) for a value the tab
    // does not offer or a key that is not settable.
    QVariant valueForKey(const QString& key) const;
    bool setValueForKey(const QVariant& value, const QString& key);

    // Every stored key with its value.
    QVariantMap propertyList() const;
    // The stored keys whose values differ from `defaults`.
    QVariantMap propertyListDifferingFrom(const VLMBuiltinPerspectiveSettings& defaults) const;
    // `defaults` with the values of `stored` the tab offers.
    static VLMBuiltinPerspectiveSettings settingsApplyingPropertyList(const VLMBuiltinPerspectiveSettings& defaults,
                                                                      const QVariant& stored);

    const VLMBuiltinPerspectiveExtension* extension() const { return extension_.get(); }
    void setExtension(std::shared_ptr<const VLMBuiltinPerspectiveExtension> extension) { extension_ = std::move(extension); }

    // By value (the application's parts are not compared).
    bool operator==(const VLMBuiltinPerspectiveSettings& other) const { return propertyList() == other.propertyList() && identifier_ == other.identifier_; }

private:
    QString identifier_;
    QString defaultImageName_;
    VLMPerspectiveContentTree tree_ = VLMPerspectiveContentTree::Inbox;
    QString filter_;
    QString sidebarFilter_;
    QString collation_;
    QString sort_;
    bool includesInbox_ = false;
    bool alwaysOpenInNewWindow_ = false;
    QVariantMap keyCombo_;
    std::shared_ptr<const VLMBuiltinPerspectiveExtension> extension_;
};
