/*
 * Resolves an identifier to a fixed tab or to a perspective object of one editing context, and
 * reads and writes the settings of both as property lists. The tabs are built with the wrapper,
 * while the protocol objects for custom perspectives are made on first request and then kept, so
 * asking again gives the same pointer. Lookups try the tabs first and then ask the context for an
 * object. Settings for a tab go through its tab object, those for a custom perspective straight to
 * the model object. The context is held as a plain pointer, so the wrapper must not be used after
 * the context is gone.
 */
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"

#include "Platform/UndoManager.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Perspectives/VLMBuiltinPerspective.h"
#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/VLMTr.h"

#include <QSet>

namespace {
// The order here is the tab order: the constructor fills builtins_ from this list and
// builtinPerspectives() returns them in the same sequence.
const QStringList& tabIdentifiers()
{
    static const QStringList ids{VLMSidebarTabIdentifierInbox,        VLMSidebarTabIdentifierProjects,
                                 VLMSidebarTabIdentifierTags,         VLMSidebarTabIdentifierForecast,
                                 VLMSidebarTabIdentifierFlaggedItems, VLMSidebarTabIdentifierNearbyItems,
                                 VLMSidebarTabIdentifierReview,       VLMSidebarTabIdentifierSearch};
    return ids;
}
} // namespace

VLMPerspectiveWrapper::VLMPerspectiveWrapper(VLMEditingContext* context) : context_(context)
{
    // Each tab keeps a way back to this wrapper, which is one reason the wrapper cannot be copied
    // or moved to another address.
    for (const QString& id : tabIdentifiers())
        builtins_.push_back(std::make_unique<VLMBuiltinPerspective>(id, this));
}

// Defined here because the header only forward-declares VLMBuiltinPerspective, and destroying its
// unique_ptr needs the complete type.
VLMPerspectiveWrapper::~VLMPerspectiveWrapper() = default;

std::shared_ptr<VLMPerspectiveWrapper> VLMPerspectiveWrapper::sharedPerspectiveWrapperForEditingContext(VLMEditingContext* context)
{
    if (!context)
        return nullptr;
    // The cast is unchecked, so nothing but a VLMPerspectiveWrapper may be stored under this
    // extension key.
    auto wrapper = std::static_pointer_cast<VLMPerspectiveWrapper>(context->extension(VLMPerspectiveWrapperExtensionKey));
    if (!wrapper) {
        wrapper = std::make_shared<VLMPerspectiveWrapper>(context);
        context->setExtension(VLMPerspectiveWrapperExtensionKey, wrapper);
    }
    return wrapper;
}

// The temporary shared pointer ends with this call; the context's extension is what keeps the
// returned wrapper alive.
VLMPerspectiveWrapper* VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(VLMEditingContext* context)
{
    return sharedPerspectiveWrapperForEditingContext(context).get();
}

bool VLMPerspectiveWrapper::hasLegacyBuiltinPerspectiveWithID(const QString& identifier)
{
    return identifier == VLMLegacyChangedPerspectiveIdentifier || identifier == VLMLegacyCompletedPerspectiveIdentifier;
}

QString VLMPerspectiveWrapper::currentIdentifierForLegacyIdentifier(const QString& identifier)
{
    if (identifier == VLMLegacyChangedPerspectiveIdentifier)
        return VLMChangedPerspectiveIdentifier;
    if (identifier == VLMLegacyCompletedPerspectiveIdentifier)
        return VLMCompletedPerspectiveIdentifier;
    return identifier;
}

QString VLMPerspectiveWrapper::settingNameForBuiltinIdentifier(const QString& identifier)
{
    return VLMBuiltinPerspectiveSettingNamePrefix + identifier;
}

// Compares the identifier exactly as given. Legacy identifiers are not translated here, so a
// caller that accepts them has to do so first, as perspectiveForKey does.
VLMBuiltinPerspective* VLMPerspectiveWrapper::builtinPerspectiveForIdentifier(const QString& identifier) const
{
    for (const auto& b : builtins_)
        if (b->identifier() == identifier)
            return b.get();
    return nullptr;
}

std::vector<VLMBuiltinPerspective*> VLMPerspectiveWrapper::builtinPerspectives() const
{
    std::vector<VLMBuiltinPerspective*> out;
    for (const auto& b : builtins_)
        out.push_back(b.get());
    return out;
}

VLMCustomPerspective* VLMPerspectiveWrapper::customPerspectiveForObject(VLMPerspective* perspective)
{
    // An object of another context is refused, so customs_ holds entries for this context's
    // objects alone.
    if (!perspective || perspective->editingContext() != context_)
        return nullptr;
    // The lookup inserts an empty entry for a new object and the reference lets it be filled in
    // place. Keeping the pointer the same between calls matters to VLMPerspectivesController,
    // which compares pointers to decide whether its list changed.
    auto& entry = customs_[perspective];
    if (!entry)
        entry = std::make_shared<VLMCustomPerspective>(perspective);
    return entry.get();
}

std::vector<VLMCustomPerspective*> VLMPerspectiveWrapper::customPerspectives()
{
    std::vector<VLMCustomPerspective*> out;
    for (TDOObject* o : context_->registeredObjects(VLMPerspectiveEntityName))
        if (VLMCustomPerspective* c = customPerspectiveForObject(static_cast<VLMPerspective*>(o)))
            out.push_back(c);
    return out;
}

VLMPerspectiveProtocol* VLMPerspectiveWrapper::perspectiveForKey(const QString& identifier)
{
    const QString current = currentIdentifierForLegacyIdentifier(identifier);
    if (VLMBuiltinPerspective* b = builtinPerspectiveForIdentifier(current))
        return b;
    // An empty identifier ends here rather than being passed to the database lookup.
    if (current.isEmpty())
        return nullptr;
    auto* object = static_cast<VLMPerspective*>(context_->objectWithPersistentIdentifier(VLMPerspectiveEntityName, current));
    // The context may still return an object that is deleted or invalidated, so that state is
    // tested before a protocol object is handed out.
    if (!object || object->hasBeenDeletedOrInvalidated())
        return nullptr;
    return customPerspectiveForObject(object);
}

QString VLMPerspectiveWrapper::initialNameForNewPerspective() const
{
    QSet<QString> taken;
    for (TDOObject* o : context_->registeredObjects(VLMPerspectiveEntityName))
        taken.insert(static_cast<VLMPerspective*>(o)->name());
    const QString first = VLMTr::tr("New Perspective");
    if (!taken.contains(first))
        return first;
    // Counts up to the first gap: with "New Perspective" and "New Perspective 3" taken, n = 2 is
    // free and is returned. Names are compared exactly, including case. A translation has to keep
    // the %1, as the candidates differ by nothing else.
    for (int n = 2;; ++n) {
        const QString candidate = VLMTr::tr("New Perspective %1").arg(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

VLMPerspective* VLMPerspectiveWrapper::makeCustomPerspective(const QString& name)
{
    // The name is chosen before the insertion, so the new object cannot take part in the search
    // for a free name.
    const QString chosen = name.isEmpty() ? initialNameForNewPerspective() : name;
    auto* p = static_cast<VLMPerspective*>(context_->insertNewObjectForEntityForName(VLMPerspectiveEntityName));
    if (p)
        p->setName(chosen);
    return p;
}

QVariant VLMPerspectiveWrapper::objectForKey(const QString& identifier) const
{
    if (VLMBuiltinPerspective* b = builtinPerspectiveForIdentifier(identifier))
        return b->cachedSettings().propertyList();
    // The tab lookup above uses the identifier as given; the legacy translation applies to the
    // object lookup.
    auto* object = static_cast<VLMPerspective*>(
        context_->objectWithPersistentIdentifier(VLMPerspectiveEntityName, currentIdentifierForLegacyIdentifier(identifier)));
    if (!object || object->hasBeenDeletedOrInvalidated())
        return {};
    return object->settings();
}

QVariant VLMPerspectiveWrapper::defaultObjectForKey(const QString& identifier) const
{
    if (VLMBuiltinPerspective* b = builtinPerspectiveForIdentifier(identifier))
        return b->defaultSettings().propertyList();
    return {};
}

bool VLMPerspectiveWrapper::setObjectForKey(const QVariant& value, const QString& identifier)
{
    // Checked before anything is touched, so a refused value leaves the settings as they were. An
    // invalid value passes because it is the request to revert or empty.
    if (value.isValid() && value.metaType().id() != QMetaType::QVariantMap)
        return false;
    if (VLMBuiltinPerspective* b = builtinPerspectiveForIdentifier(identifier)) {
        // The dictionary is applied over the tab's defaults, not over its current settings. If a
        // tab has changed A and the dictionary names B alone, A therefore goes back to its
        // default.
        if (!value.isValid())
            b->revertToDefault();
        else
            b->setCachedSettings(VLMBuiltinPerspectiveSettings::settingsApplyingPropertyList(b->defaultSettings(), value));
        return true;
    }
    auto* object = static_cast<VLMPerspective*>(
        context_->objectWithPersistentIdentifier(VLMPerspectiveEntityName, currentIdentifierForLegacyIdentifier(identifier)));
    if (!object || object->hasBeenDeletedOrInvalidated())
        return false;
    // An invalid value turns into an empty map here, which is how a custom perspective is emptied.
    object->setSettings(value.toMap());
    return true;
}

QVariant VLMPerspectiveWrapper::storedBuiltinSettings(const QString& identifier) const
{
    return context_->settingWrapper()->objectForKey(settingNameForBuiltinIdentifier(identifier));
}

void VLMPerspectiveWrapper::setStoredBuiltinSettings(const QString& identifier, const QVariantMap& changes)
{
    VLMSettingWrapper* settings = context_->settingWrapper();
    const QString key = settingNameForBuiltinIdentifier(identifier);
    const QVariant stored = settings->objectForKey(key);
    // Both branches look at the stored value first, so a call that changes nothing makes no edit
    // of the database. Removing the setting when there are no changes leaves the tab on its plain
    // defaults.
    if (changes.isEmpty()) {
        if (stored.isValid())
            settings->removeObjectForKey(key);
        return;
    }
    if (stored == QVariant(changes))
        return;
    settings->setObjectForKey(changes, key);
}

VLMPerspective* VLMPerspectiveWrapper::importPerspectivePackage(const QString& path, platform::Error* outError)
{
    // The package is read before the undo group is opened, so an unreadable one returns without an
    // undo step or a new object.
    const auto contents = VLMPerspective::readFileWrapperAtFileURL(path, outError);
    if (!contents)
        return nullptr;
    platform::UndoManager* undo = context_->undoManager();
    // The group joins insertion, naming and settings, so one undo takes back the whole import. A
    // context without an undo manager imports just the same.
    if (undo)
        undo->beginUndoGrouping();
    VLMPerspective* p = makeCustomPerspective(contents->name.isEmpty() ? QString() : contents->name);
    if (p)
        p->setSettings(contents->settings);
    // Closed even when no object could be made, because each begin needs its matching end.
    if (undo) {
        undo->setActionName(VLMTr::tr("Import Perspective"));
        undo->endUndoGrouping();
    }
    return p;
}
