/*
 * Lets tab tree and tags content tree controllers run in tests without a real window or settings
 * store. An Owner hands its Window's binding point to the controller, so a value written through
 * that point lands in Window::setFocused, which announces it to observers. A test sets the Owner's
 * plain fields to choose the answers a controller gets, and reads its call log afterwards. The
 * helpers at the end turn objects into lists of names that a test can compare in one expectation.
 */
#pragma once
// What the tab tree tests share: a window that holds a focus the way a
// window controller does (observable "effectiveFocusedObjects"), tab owners
// that answer as a window would and write down what they were asked, and
// tree settings from a map.

#include "TreesTestSupport.h"

#include "VellocModel/Fetching/VLMLiveFetch.h"
#include "VellocModel/Trees/VLMSidebarTreeControllers.h"
#include "VellocModel/Trees/VLMSmartGroup.h"
#include "VellocModel/Trees/VLMTagsContentTreeController.h"

#include <QStringList>
#include <QVariantMap>

namespace tabtest {

using namespace treetest;

inline const QString EffectiveFocusedObjectsKey = QStringLiteral("effectiveFocusedObjects");

struct Window : platform::KeyValueObservable {
    QVariant focused;
    QVariant valueForKey(const QString& key) const override
    {
        return key == EffectiveFocusedObjectsKey ? focused : platform::KeyValueObservable::valueForKey(key);
    }
    void setFocused(const QVariant& value)
    {
        // The will and did calls must bracket the assignment, since assigning focused directly
        // would change the value without announcing it. Setting an equal value is announced too.
        willChangeValueForKey(EffectiveFocusedObjectsKey);
        focused = value;
        didChangeValueForKey(EffectiveFocusedObjectsKey);
    }
    void focusOn(std::initializer_list<platform::KeyValueObservable*> objects) { setFocused(VLMVariantFromObjects(objects)); }
    VLMBindingPoint point()
    {
        // The setter captures this, so the Window must outlive every use of the point.
        return VLMBindingPoint::destination(this, EffectiveFocusedObjectsKey, [this](const QVariant& v) { setFocused(v); });
    }
};

// Answers as a window's controller does; records the calls that matter.
struct Owner : VLMProjectsTabTreeOwner, VLMTagsTabTreeOwner, VLMTagsContentTreeOwner {
    // Left null, the controller gets a default-constructed binding point.
    Window* window = nullptr;
    bool skipRebuilding = false;
    bool updateCounters = true;
    // One flag answers for both the tags tab and the tags content tree. Moving Groceries from
    // Errands to Waiting leaves it with both tags when false, and with Waiting alone when true.
    bool removeOtherTags = false;
    VLMSmartGroup* activeGroup = nullptr;
    VLMTagsTabTreeController* tagsTab = nullptr;
    BKTreeController* content = nullptr;
    // Grows in call order and is not reset here, so a test clears it before the step it checks.
    QStringList calls;

    VLMBindingPoint tabTreeControllerFocusedObjectsBindingPoint(VLMTabTreeController*) override
    {
        return window ? window->point() : VLMBindingPoint();
    }
    bool tabTreeControllerShouldSkipRebuildingTree(VLMTabTreeController*) override { return skipRebuilding; }
    void tabTreeControllerSelectedNodesDidChange(VLMTabTreeController*, std::function<void()> block) override
    {
        calls << QStringLiteral("selectedNodesDidChange");
        // The block holds the controller's own work and has to run before returning; logging first
        // puts this entry ahead of any the block adds.
        block();
    }
    VLMSmartGroup* tabTreeControllerActiveProjectsAndFoldersSmartGroup(VLMTabTreeController*) override { return activeGroup; }
    BKTreeController* tabTreeControllerContentTreeController(VLMTabTreeController*) override { return content; }
    void projectsTabTreeControllerPerformWithoutAnimation(VLMProjectsTabTreeController*, std::function<void()> block) override
    {
        calls << QStringLiteral("withoutAnimation");
        block();
    }
    void projectsTabTreeControllerConfigureInboxLiveFetch(VLMProjectsTabTreeController*, VLMLiveFetch* fetch) override
    {
        calls << QStringLiteral("configureInbox");
        fetch->setLocalizedName(QStringLiteral("My Inbox"));
    }
    void tagsTabTreeControllerConfigureUntaggedTasksLiveFetch(VLMTagsTabTreeController*, VLMLiveFetch* fetch) override
    {
        calls << QStringLiteral("configureUntagged");
        fetch->setLocalizedName(QStringLiteral("Without Tags"));
    }
    bool tagsTabTreeControllerShouldUpdateCounters(VLMTagsTabTreeController*) override { return updateCounters; }
    bool tagsTabTreeControllerShouldRemoveOtherTagsAfterMovingNodes(VLMTagsTabTreeController*) override
    {
        return removeOtherTags;
    }
    VLMTagsTabTreeController* tagsContentTreeControllerTagsTabTreeController(VLMTagsContentTreeController*) override
    {
        return tagsTab;
    }
    bool tagsContentTreeControllerShouldRemoveOtherTagsAfterMovingNodes(VLMTagsContentTreeController*) override
    {
        return removeOtherTags;
    }
};

struct Settings : VLMTreeSettings {
    QVariantMap values;
    // A key missing from the map gives an invalid QVariant, so a default Settings has no value for
    // any key.
    QVariant treeSettingForKey(const QString& key) const override { return values.value(key); }
};

// The names of the objects of a list value, in order.
inline QStringList namesOf(const QVariant& list)
{
    QStringList names;
    // An object that is not a TDOObject reaches nameOf as null.
    for (platform::KeyValueObservable* object : VLMObjectsFromVariant(list))
        names << fetchtest::nameOf(dynamic_cast<TDOObject*>(object));
    return names;
}

template <typename T>
QStringList orderedNames(const std::vector<T*>& objects)
{
    QStringList names;
    for (const T* object : objects)
        names << fetchtest::nameOf(object);
    return names;
}

// Follows the order of orderedTags, so comparing the result checks the order of the tags as well
// as which ones are there.
inline QStringList tagNames(const VLMTask* task)
{
    QStringList names;
    for (VLMContext* tag : task->orderedTags())
        names << tag->name();
    return names;
}

} // namespace tabtest
