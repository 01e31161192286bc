/*
 * Holds what sidebar tab controllers share: borrowed pointers to the tab, data store and sidebar,
 * which invalidation clears. Two free functions keep a tree's current content pane in the tree's
 * untyped storage, so the tree needs no knowledge of the pane's type.
 */
#include "App/Tabs/SidebarTabViewController.h"

#include "TesselBase/TBAssertions.h"
#include "VellocModel/Trees/VLMTabTreeController.h"

#include <QWidget>

namespace velloc {

SidebarTabViewController::SidebarTabViewController(SidebarTab* owner, VLMXMLDataStore* store)
    : owner_(owner), store_(store)
{
}

SidebarTabViewController::~SidebarTabViewController()
{
    // Qualified because a destructor does not dispatch to overrides of derived classes.
    if (!invalidated_)
        SidebarTabViewController::invalidate();
}

QString SidebarTabViewController::identifier() const
{
    TB_SUBCLASS_MUST_IMPLEMENT();
}

VLMAppAreaIdentifier SidebarTabViewController::appAreaIdentifier() const
{
    TB_SUBCLASS_MUST_IMPLEMENT();
}

void SidebarTabViewController::invalidate()
{
    invalidated_ = true;
    owner_ = nullptr;
    store_ = nullptr;
    sidebarViewController_ = nullptr;
}

SidebarViewController* SidebarTabViewController::sidebarViewController() const
{
    // The sidebar is reported only while an owning tab exists.
    return owner_ ? sidebarViewController_ : nullptr;
}

void SidebarTabViewController::setInitialFirstResponder(QWidget* widget)
{
    if (widget == initialFirstResponder())
        return;
    // Cleared first, so a widget that refuses focus leaves no responder instead of the previous
    // one.
    platform::ViewController::setInitialFirstResponder(nullptr);
    if (widget && widget->focusPolicy() != Qt::NoFocus)
        platform::ViewController::setInitialFirstResponder(widget);
}

QVariant SidebarTabViewController::valueForKey(const QString& key) const
{
    if (key == SidebarTabViewControllerAddItemButtonActionKey)
        return addItemButtonAction();
    if (key == SidebarTabViewControllerTreeControllerKey)
        return platform::keyValueObjectVariant(treeController());
    return platform::KeyValueObservable::valueForKey(key);
}

void prepareContentViewController(VLMTabTreeController* tree, ContentViewController* content)
{
    if (tree)
        tree->prepareContentViewControllerStorage(std::any(content));
}

ContentViewController* contentViewController(const VLMTabTreeController* tree)
{
    if (!tree)
        return nullptr;
    const std::any& storage = tree->contentViewControllerStorage();
    // The cast succeeds only for the exact pointer type stored above; empty storage yields null.
    if (const auto* pointer = std::any_cast<ContentViewController*>(&storage))
        return *pointer;
    return nullptr;
}

} // namespace velloc
