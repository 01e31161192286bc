#include "App/VLIToolbarItem.h"

#include "PlatformUI/Application.h"
#include "PlatformUI/Menu.h"
#include "PlatformUI/Window.h"

#include <QAbstractButton>

namespace velloc {

VLIToolbarItem::VLIToolbarItem(const QString& itemIdentifier, QObject* parent) : platform::ToolbarItem(itemIdentifier, parent) {}

void VLIToolbarItem::takeAttributesFromItem(const platform::ToolbarItem* item)
{
    if (!item)
        return;
    setLabel(item->label());
    setPaletteLabel(item->paletteLabel());
    setToolTip(item->toolTip());
    setImage(item->image());
    setAction(item->action());
    setTarget(item->target());
    setTag(item->tag());
    setBordered(item->isBordered());
}

bool VLIToolbarItem::isButtonItem() const { return !view() || qobject_cast<QAbstractButton*>(view()); }

QAbstractButton* VLIToolbarItem::button() const
{
    if (auto* b = qobject_cast<QAbstractButton*>(view()))
        return b;
    if (view())
        return nullptr;
    // The toolbar's own button for the item, or the button a group made for it.
    for (QObject* o : associatedObjects())
        if (auto* b = qobject_cast<QAbstractButton*>(o))
            return b;
    return nullptr;
}

platform::Toolbar* VLIToolbarItem::owningToolbar() const
{
    if (platform::Toolbar* t = toolbar())
        return t;
    // A subitem of a group is in its group's toolbar.
    auto* group = qobject_cast<platform::ToolbarItem*>(parent());
    return group ? group->toolbar() : nullptr;
}

void VLIToolbarItem::validate()
{
    if (!isButtonItem()) {
        platform::ToolbarItem::validate();
        return;
    }
    if (autovalidates())
        validateButton();
}

platform::Responder* VLIToolbarItem::validatorForAction(const QString& action) const
{
    // The button's own window first: a toolbar in a window behind the key
    // window still follows its own panes.
    QWidget* widget = button();
    if (!widget)
        widget = owningToolbar();
    QList<platform::Responder*> window;
    if (platform::Window* w = widget ? platform::Window::windowForWidget(widget) : nullptr)
        window = w->responderChain();
    return platform::targetInChain(platform::Application::shared()->actionChainStartingWith(window), action,
                                   const_cast<VLIToolbarItem*>(this));
}

bool VLIToolbarItem::validateButton()
{
    const QString itemAction = action();
    platform::Responder* validator = nullptr;
    if (itemAction.isEmpty()) {
        // Nothing to send: nothing to offer.
    } else if (platform::Responder* explicitTarget = target()) {
        // An explicit target alone decides; the chain is not searched.
        if (explicitTarget->respondsToAction(itemAction))
            validator = explicitTarget;
    } else {
        validator = validatorForAction(itemAction);
    }
    const bool enabled = validator && validator->validateToolbarItem(this);
    setItemAndButtonEnabled(enabled);
    return enabled;
}

void VLIToolbarItem::setItemAndButtonEnabled(bool enabled)
{
    setEnabled(enabled);
    if (QWidget* v = view())
        v->setEnabled(enabled);
}

platform::MenuItem* VLIToolbarItem::menuFormRepresentation() const
{
    platform::MenuItem* form = platform::ToolbarItem::menuFormRepresentation();
    platform::Toolbar* t = owningToolbar();
    // Only an item that can act gets the action: one in a toolbar in a window.
    if (!t || !t->window() || !platform::Window::windowForWidget(t))
        return form;
    if (submenuFactory_) {
        if (platform::Menu* submenu = submenuFactory_())
            form->setSubmenu(submenu);
    } else {
        form->setAction(action());
        form->setTarget(target());
        form->setTag(tag());
    }
    form->setEnabled(true);
    return form;
}

} // namespace velloc
