#pragma once
// What every perspective answers, built-in (VLMBuiltinPerspective) or custom
// (VLMCustomPerspective, over a VLMPerspective object), so the perspectives
// list, the sidebar and the tree controllers treat them alike.
//
// Observable: the keys below are announced with will/did whenever what they
// answer changes (an edit, undo, another client's change arriving).

#include "Platform/KeyValueObserving.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMPerspectiveSettingsProtocol.h"

#include <QVariantMap>
#include <memory>
#include <optional>

class VLMEditingContext;

inline const QString VLMPerspectiveProtocolIdentifierKey = QStringLiteral("identifier");
inline const QString VLMPerspectiveProtocolNameKey = QStringLiteral("name");
inline const QString VLMPerspectiveProtocolIsCustomKey = QStringLiteral("isCustom");
inline const QString VLMPerspectiveProtocolSettingsKey = QStringLiteral("perspectiveSettings");
inline const QString VLMPerspectiveProtocolKeyComboDictionaryKey = QStringLiteral("keyComboDictionary");
inline const QString VLMPerspectiveProtocolAlwaysOpenInNewWindowKey = QStringLiteral("alwaysOpenInNewWindow");

class VLMPerspectiveProtocol : public platform::KeyValueObservable {
public:
    ~VLMPerspectiveProtocol() override = default;

    virtual QString identifier() const = 0;
    // The name a person reads (a custom perspective without a name: "Untitled Perspective").
    virtual QString name() const = 0;
    virtual bool isCustom() const = 0;
    // The application's area; none for the Search tab.
    virtual std::optional<VLMAppAreaIdentifier> appAreaIdentifier() const = 0;
    // Kept for the application's own use: not among the perspectives a person
    // arranges or picks as a favourite.
    virtual bool isReserved() const = 0;
    virtual bool alwaysOpenInNewWindow() const = 0;
    virtual void setAlwaysOpenInNewWindow(bool on) = 0;
    // With every key of the shortcut (VLMPerspectiveDefaultKeyComboDictionary: none).
    virtual QVariantMap keyComboDictionary() const = 0;
    // False, changing nothing, for a dictionary that is not a shortcut.
    virtual bool setKeyComboDictionary(const QVariantMap& dictionary) = 0;
    // The settings as they are now (a new value after each change).
    virtual std::shared_ptr<const VLMPerspectiveSettingsProtocol> perspectiveSettings() const = 0;
    // The database the perspective belongs to (none once it is gone).
    virtual VLMEditingContext* editingContext() const = 0;

    // The keys above.
    QVariant valueForKey(const QString& key) const override;

protected:
    VLMPerspectiveProtocol() = default;
    // Brackets a change of the perspective's settings for observers of every key that follows from them.
    void willChangeSettings();
    void didChangeSettings();
};
