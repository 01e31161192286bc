/*
 * Gives a controller a view made on demand and a tree of owned children. The first view() call
 * runs loadView(), adoptView() and viewDidLoad() in that order, while setView() supplies a ready
 * view and skips both hooks. A parent holds its children in unique_ptrs and each child points back
 * through parent_, so both sides must change together.
 */
#include "PlatformUI/ViewController.h"

#include "PlatformUI/Window.h"

namespace platform {

ViewController::ViewController() = default;

ViewController::~ViewController()
{
    // Children go first, without reaching back into a list being torn down.
    std::vector<std::unique_ptr<ViewController>> children = std::move(children_);
    for (auto& child : children)
        child->parent_ = nullptr;
    children.clear();
    if (parent_) {
        auto& siblings = parent_->children_;
        // The parent's unique_ptr is released rather than destroyed, because this object is
        // already being deleted and would otherwise be deleted twice.
        for (auto& sibling : siblings)
            if (sibling.get() == this)
                (void)sibling.release();
        siblings.erase(std::remove(siblings.begin(), siblings.end(), nullptr), siblings.end());
    }
    delete view_.data();
}

QWidget* ViewController::view()
{
    // loading_ stops a loadView() override that calls view() from recursing; such a call gets
    // null. If the view is deleted elsewhere, the QPointer clears and the next call loads a new
    // one.
    if (!view_ && !loading_) {
        loading_ = true;
        adoptView(loadView());
        viewDidLoad();
        loading_ = false;
    }
    return view_;
}

void ViewController::setView(QWidget* view)
{
    if (view_ == view)
        return;
    delete view_.data();
    adoptView(view);
}

void ViewController::adoptView(QWidget* view)
{
    view_ = view;
    if (view)
        attachToWidget(view);
}

QWidget* ViewController::loadView() { return new QWidget; }

Window* ViewController::window() const { return view_ ? Window::windowForWidget(view_) : nullptr; }

QList<ViewController*> ViewController::childViewControllers() const
{
    QList<ViewController*> result;
    for (const auto& child : children_)
        result.append(child.get());
    return result;
}

void ViewController::addChildViewController(ViewController* child) { insertChildViewController(child, int(children_.size())); }

void ViewController::insertChildViewController(ViewController* child, int index)
{
    if (!child || child == this || child->parent_ == this)
        return;
    child->removeFromParentViewController();
    child->parent_ = this;
    index = std::clamp(index, 0, int(children_.size()));
    children_.insert(children_.begin() + index, std::unique_ptr<ViewController>(child));
}

void ViewController::removeFromParentViewController()
{
    if (!parent_)
        return;
    auto& siblings = parent_->children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == this) {
            (void)it->release();
            siblings.erase(it);
            break;
        }
    parent_ = nullptr;
}

} // namespace platform
