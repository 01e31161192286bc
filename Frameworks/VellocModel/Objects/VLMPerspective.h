#pragma once
// A custom perspective: its identifier is the persistent identifier; its
// settings are one property-list dictionary (docs/perspective-rules.md). This
// class reads and writes the entries of that dictionary and the perspective's
// package on disk; what the rules mean (parsing them, compiling them into
// predicates) is the perspectives code's (Perspectives/).
//
// Every setter changes the one entry it is about and keeps every other entry,
// known or not, as it was; a value equal to the stored one changes nothing
// (no edit, no transaction). Each change is one stored change of `settings`,
// so it is undoable and observable; the typed keys below (perspectiveMode,
// icon, tintColor, ...) are announced with it.

#include "VellocModel/Objects/VLMObject.h"

#include <QByteArray>
#include <QUrl>
#include <QVariantMap>
#include <optional>

// ---- keys of the settings dictionary ----
inline const QString VLMPerspectiveRulesKey = QStringLiteral("rules");
inline const QString VLMPerspectiveSearchFilterKey = QStringLiteral("v2SearchFilter");
inline const QString VLMPerspectiveSidebarFilterKey = QStringLiteral("v2SidebarFilter");
inline const QString VLMPerspectiveCollationIdentifierKey = QStringLiteral("collationIdentifier");
inline const QString VLMPerspectiveSortIdentifierKey = QStringLiteral("sortIdentifier");
// Also the observable key of perspectiveMode().
inline const QString VLMPerspectiveModeKey = QStringLiteral("perspectiveMode");
inline const QString VLMPerspectiveRestorableContentStateKey = QStringLiteral("restorableContentState");
inline const QString VLMPerspectiveAlwaysOpenInNewWindowKey = QStringLiteral("alwaysOpenInNewWindow");
inline const QString VLMPerspectiveReservedKey = QStringLiteral("reserved");
inline const QString VLMPerspectiveKeyComboKey = QStringLiteral("keyCombo");
inline const QString VLMPerspectiveIconKey = QStringLiteral("icon");                     // a named icon
inline const QString VLMPerspectiveIconAttachmentKey = QStringLiteral("iconAttachment"); // {name, data}
inline const QString VLMPerspectiveTintColorKey = QStringLiteral("tintColor");           // "r g b a"
// Observable keys that follow from the settings.
inline const QString VLMPerspectiveKeyComboDictionaryKey = QStringLiteral("keyComboDictionary");

// Inside iconAttachment.
inline const QString VLMPerspectiveIconAttachmentNameKey = QStringLiteral("name");
inline const QString VLMPerspectiveIconAttachmentDataKey = QStringLiteral("data");

// perspectiveMode: what the rules are tested on.
enum VLMPerspectiveMode : int {
    VLMPerspectiveModeProjects = 0, // "project mode": projects (by their root actions), shown with their actions
    VLMPerspectiveModeActions = 1,  // each action on its own
};

// ---- the keyboard shortcut of a perspective ----
inline const QString VLMPerspectiveStateKeyComboCharacterString = QStringLiteral("KeyComboCharacterString"); // default ""
inline const QString VLMPerspectiveStateKeyComboCode = QStringLiteral("KeyComboCode");                       // default 65535: none
inline const QString VLMPerspectiveStateKeyComboFlags = QStringLiteral("KeyComboFlags");                     // default 0
inline constexpr qint64 VLMPerspectiveKeyComboNoCode = 65535;
// The three keys with their defaults: no shortcut.
QVariantMap VLMPerspectiveDefaultKeyComboDictionary();
// The dictionary with each missing key at its default, or nullopt when a key
// holds a value of the wrong kind or range (a character string of more than
// 16 characters, a code outside 0–65535, flags outside 32 bits) or an unknown key.
std::optional<QVariantMap> VLMPerspectiveNormalizedKeyComboDictionary(const QVariantMap& dictionary);

// ---- packages ----
// A perspective on disk: a directory "<name>.velloc-perspective" holding
// Info.plist (VLMPerspectiveMetadataFileType, format version, identifier,
// name, settings) and the icon file when the perspective has one.
inline const QString VLMPerspectiveMetadataFileType = QStringLiteral("org.velloc.Velloc.perspective");
inline const QString VLMPerspectivePackageExtension = QStringLiteral("velloc-perspective");
inline const QString VLMPerspectivePackageInfoFileName = QStringLiteral("Info.plist");
inline constexpr qint64 VLMPerspectivePackageFormatVersion = 1;
// Caps on what a package (outside input) may hold.
inline constexpr qint64 VLMPerspectivePackageInfoSizeLimit = 1024 * 1024;
inline constexpr qint64 VLMPerspectiveIconSizeLimit = 1024 * 1024;

// VLMErrorDomain codes of perspectives.
enum VLMPerspectiveErrorCode : int {
    VLMErrorPerspectivePackageUnreadable = 100, // not a perspective package, damaged, too large, a link, an unsafe name
    VLMErrorPerspectivePackageTooNew = 101,     // made by a newer version of the format
    VLMErrorPerspectiveExportFailed = 102,      // the package could not be written (exists, permissions, disk)
    VLMErrorPerspectiveInvalidValue = 103,      // a value a perspective cannot hold (an icon too large, an unsafe name)
};

// What a package holds, read back.
struct VLMPerspectivePackageContents {
    QString identifier; // as written; an import makes a new one
    QString name;
    QVariantMap settings; // the icon file put back into iconAttachment
};

// A person's picture for the perspective: a named icon, a file of its own, or neither.
struct VLMPerspectiveImage {
    QString iconName;
    QString attachmentName;
    QByteArray attachmentData;
    bool isEmpty() const { return iconName.isEmpty() && attachmentData.isEmpty(); }
    bool operator==(const VLMPerspectiveImage&) const = default;
};

// A colour as its components, each 0–1.
struct VLMPerspectiveTintColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
    bool operator==(const VLMPerspectiveTintColor&) const = default;
};

class VLMPerspective : public VLMObject {
public:
    enum : int { NameIndex = 2, SettingsIndex, AttributeCount };
    explicit VLMPerspective(const TDOEntity* entity) : VLMObject(entity) {}

    // ---- identity ----
    const QString& identifier() const { return persistentIdentifier(); }
    QString name() const { return stringValue(NameIndex); }
    void setName(const QString& name) { setStoredValue(NameIndex, name); }
    static QString displayStringForEmptyName();
    QString displayName() const { return nameOrEmptyFallback(); }
    QString nameOrEmptyFallback() const { return name().trimmed().isEmpty() ? displayStringForEmptyName() : name(); }
    // dateAdded() and dateModified() come from VLMObject.

    // ---- the settings dictionary ----
    QVariantMap settings() const { return storedValue(SettingsIndex).toMap(); }
    // Replaces the whole dictionary (an empty one removes it); nothing changes when it is equal.
    void setSettings(const QVariantMap& settings);
    // One entry; an invalid value removes it.
    QVariant settingsValue(const QString& key) const { return settings().value(key); }
    // The entry when it is a text (another client's value of another type reads as none).
    QString textSetting(const QString& key) const;
    void setSettingsValue(const QString& key, const QVariant& value);

    // ---- appearance ----
    QString iconName() const;                 // empty: none
    // 1–128 of A–Z a–z 0–9 . _ - (a name of the application's icon set, never a path).
    static bool isValidIconName(const QString& iconName);
    // A named icon of the application's set: 1–128 of A–Z a–z 0–9 . _ -; an
    // empty name removes it. Replaces an icon file. False for another name.
    bool setIcon(const QString& iconName);
    // The icon file of the perspective; none without one.
    std::optional<std::pair<QString, QByteArray>> iconAttachment() const;
    // Stores `data` as the icon file `name` (a safe file name; at most
    // VLMPerspectiveIconSizeLimit bytes), replacing a named icon. Empty data
    // removes the file. Fails (VLMErrorPerspectiveInvalidValue), changing nothing, otherwise.
    bool setIconAttachmentData(const QByteArray& data, const QString& name, platform::Error* outError = nullptr);
    VLMPerspectiveImage perspectiveImage() const;
    // "r g b a", each 0–1 (as written by setArchivedTintColor); empty for none.
    QString archivedTintColor() const;
    bool setArchivedTintColor(const QString& rgba); // false for a malformed string; empty removes
    std::optional<VLMPerspectiveTintColor> tintColor() const;
    void setTintColor(const std::optional<VLMPerspectiveTintColor>& color);
    static std::optional<VLMPerspectiveTintColor> tintColorFromArchivedString(const QString& rgba);
    static QString archivedStringForTintColor(const VLMPerspectiveTintColor& color);

    // ---- rules and state (the rules themselves are Perspectives/VLMPerspectiveRule's) ----
    QVariant rulesPropertyList() const { return settingsValue(VLMPerspectiveRulesKey); }
    void setRulesPropertyList(const QVariant& rules) { setSettingsValue(VLMPerspectiveRulesKey, rules); }
    QString v2SearchFilter() const { return textSetting(VLMPerspectiveSearchFilterKey); }
    void setV2SearchFilter(const QString& filter) { setSettingsValue(VLMPerspectiveSearchFilterKey, filter.isEmpty() ? QVariant() : QVariant(filter)); }
    QString v2SidebarFilter() const { return textSetting(VLMPerspectiveSidebarFilterKey); }
    void setV2SidebarFilter(const QString& filter) { setSettingsValue(VLMPerspectiveSidebarFilterKey, filter.isEmpty() ? QVariant() : QVariant(filter)); }
    // The sidebar shows tags (a tag filter such as "active-contexts") rather than projects.
    bool inTagMode() const { return v2SidebarFilter().endsWith(QLatin1String("-contexts")); }
    // 0 (project mode) when unset or not one of the modes.
    int perspectiveMode() const;
    void setPerspectiveMode(int mode);
    QString collationIdentifier() const { return textSetting(VLMPerspectiveCollationIdentifierKey); }
    void setCollationIdentifier(const QString& identifier) { setSettingsValue(VLMPerspectiveCollationIdentifierKey, identifier.isEmpty() ? QVariant() : QVariant(identifier)); }
    QString sortIdentifier() const { return textSetting(VLMPerspectiveSortIdentifierKey); }
    void setSortIdentifier(const QString& identifier) { setSettingsValue(VLMPerspectiveSortIdentifierKey, identifier.isEmpty() ? QVariant() : QVariant(identifier)); }
    // What the window showing the perspective saved (any property list);
    // storing a value equal to the stored one is no change.
    QVariant restorableContentState() const { return settingsValue(VLMPerspectiveRestorableContentStateKey); }
    void setRestorableContentState(const QVariant& state) { setSettingsValue(VLMPerspectiveRestorableContentStateKey, state); }
    bool alwaysOpenInNewWindow() const { return settingsValue(VLMPerspectiveAlwaysOpenInNewWindowKey).toBool(); }
    void setAlwaysOpenInNewWindow(bool on) { setSettingsValue(VLMPerspectiveAlwaysOpenInNewWindowKey, on ? QVariant(true) : QVariant()); }
    // Kept for the application's own use: not listed among the perspectives a person arranges.
    bool isReserved() const { return settingsValue(VLMPerspectiveReservedKey).toBool(); }
    void setReserved(bool on) { setSettingsValue(VLMPerspectiveReservedKey, on ? QVariant(true) : QVariant()); }

    // ---- behaviour ----
    // The shortcut with every key present (the defaults when none is stored,
    // or when the stored one is damaged). Setting the defaults removes it;
    // false, changing nothing, for a dictionary VLMPerspectiveNormalizedKeyComboDictionary refuses.
    QVariantMap keyComboDictionary() const;
    bool setKeyComboDictionary(const QVariantMap& dictionary);
    // Copies the name and the settings into `other`, except the shortcut (one
    // shortcut opens one perspective).
    void duplicateValuesToPerspective(VLMPerspective* other) const;
    // The URL that opens the perspective: in the database at `databasePath`,
    // or, without one, in whichever database is open ("velloc:///perspective/<id>").
    QUrl urlInFile(const QString& databasePath = {}) const;

    // ---- packages ----
    // "<name>.velloc-perspective", the name made safe for a file system.
    QString preferredFilename() const;
    // Writes the package at `path` (a directory that must not exist yet): built
    // in a temporary directory beside it and renamed into place, so it appears
    // whole or not at all. Fails with VLMErrorPerspectiveExportFailed.
    bool writeFileWrapperToFileURL(const QString& path, platform::Error* outError = nullptr) const;
    // Reads a package as outside input: the directory itself (not a link),
    // Info.plist and the icon file as regular files within the size caps, the
    // icon's name checked before it is used as a path. Fails with
    // VLMErrorPerspectivePackageUnreadable or VLMErrorPerspectivePackageTooNew.
    static std::optional<VLMPerspectivePackageContents> readFileWrapperAtFileURL(const QString& path,
                                                                                 platform::Error* outError = nullptr);

    bool isSyncedUrgently() const override { return false; }

protected:
    QVariant derivedValueForKey(const QString& key) const override;
    bool isDerivedKey(const QString& key) const override;
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override;
};
