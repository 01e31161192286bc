#pragma once
// The perspectives of one database: the built-in tabs with this database's
// changes to them, and the custom perspectives (VLMPerspective objects of the
// editing context) behind the common protocol. Hangs on the editing context
// (its extension VLMPerspectiveWrapperExtensionKey) and goes with it.
//
// Built-in perspectives' changes are stored as database settings, one per
// tab, holding only what differs from the tab's defaults; custom ones are
// their objects' settings. Either way a change is an edit of the database:
// undoable, saved, synced.

#include "Platform/Error.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class VLMEditingContext;
class VLMPerspective;
class VLMPerspectiveProtocol;
class VLMBuiltinPerspective;
class VLMCustomPerspective;

inline const QString VLMPerspectiveWrapperExtensionKey = QStringLiteral("VLMPerspectiveWrapper");
// The database setting of a built-in perspective: this prefix and the tab's identifier.
inline const QString VLMBuiltinPerspectiveSettingNamePrefix = QStringLiteral("BuiltinPerspectiveSettings:");

class VLMPerspectiveWrapper {
public:
    explicit VLMPerspectiveWrapper(VLMEditingContext* context);
    ~VLMPerspectiveWrapper();
    VLMPerspectiveWrapper(const VLMPerspectiveWrapper&) = delete;
    VLMPerspectiveWrapper& operator=(const VLMPerspectiveWrapper&) = delete;

    // The context's wrapper, made on first use; none without a context.
    static VLMPerspectiveWrapper* perspectiveWrapperForEditingContext(VLMEditingContext* context);
    // The same, for holders that must notice when the context (and so the wrapper) goes.
    static std::shared_ptr<VLMPerspectiveWrapper> sharedPerspectiveWrapperForEditingContext(VLMEditingContext* context);
    VLMEditingContext* editingContext() const { return context_; }

    // ---- identifiers ----
    // The identifier was a built-in perspective of an older version (Changed, Completed).
    static bool hasLegacyBuiltinPerspectiveWithID(const QString& identifier);
    // The identifier that stands for it now; any other identifier unchanged.
    static QString currentIdentifierForLegacyIdentifier(const QString& identifier);
    static QString settingNameForBuiltinIdentifier(const QString& identifier);

    // ---- perspectives ----
    // A tab by its identifier, a custom perspective by its persistent
    // identifier (a legacy identifier by the current one). None for anything
    // else and for a deleted custom perspective.
    VLMPerspectiveProtocol* perspectiveForKey(const QString& identifier);
    VLMBuiltinPerspective* builtinPerspectiveForIdentifier(const QString& identifier) const;
    // Every tab, in tab order.
    std::vector<VLMBuiltinPerspective*> builtinPerspectives() const;
    // The protocol object of a perspective object (of this context).
    VLMCustomPerspective* customPerspectiveForObject(VLMPerspective* perspective);
    // The live custom perspectives, in no particular order.
    std::vector<VLMCustomPerspective*> customPerspectives();

    // A new custom perspective named `name`, or, without one, with the first
    // free name of "New Perspective", "New Perspective 2", …; empty settings
    // (every remaining action, in project mode).
    VLMPerspective* makeCustomPerspective(const QString& name = {});
    QString initialNameForNewPerspective() const;

    // ---- settings by identifier, as property lists ----
    // A tab: its settings (every stored key); a custom perspective: its settings dictionary.
    QVariant objectForKey(const QString& identifier) const;
    // A tab's defaults; none for anything else.
    QVariant defaultObjectForKey(const QString& identifier) const;
    // A tab: the values it offers of the dictionary, stored as what differs
    // from its defaults; an invalid value reverts it. A custom perspective:
    // its settings dictionary (invalid: emptied). False for an unknown
    // identifier or a value that is not a dictionary.
    bool setObjectForKey(const QVariant& value, const QString& identifier);

    // The stored changes of a tab (a dictionary, or invalid) and storing them
    // (empty: the setting removed); for VLMBuiltinPerspective.
    QVariant storedBuiltinSettings(const QString& identifier) const;
    void setStoredBuiltinSettings(const QString& identifier, const QVariantMap& changes);

    // ---- packages ----
    // Reads the package at `path` (VLMPerspective::readFileWrapperAtFileURL)
    // and makes a new custom perspective of it, with a new identifier, in one
    // undo step ("Import Perspective"). Nothing changes on failure.
    VLMPerspective* importPerspectivePackage(const QString& path, platform::Error* outError = nullptr);

private:
    VLMEditingContext* context_;
    std::vector<std::unique_ptr<VLMBuiltinPerspective>> builtins_;
    QHash<VLMPerspective*, std::shared_ptr<VLMCustomPerspective>> customs_;
};
