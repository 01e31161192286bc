#pragma once
// What the sidebar tells the window about switches of its active tab.

namespace velloc {

class SidebarTab;

class SidebarViewControllerDelegate {
public:
    virtual ~SidebarViewControllerDelegate() = default;
    // Called twice per switch: with none (the window removes the old content
    // pane), then with the new tab (the window installs its content pane).
    virtual void sidebarTabDidBecomeActive(SidebarTab* tab) = 0;
    // At the end of a switch: sidebar visibility, focus, navigation.
    virtual void sidebarTabDidChange() = 0;
};

} // namespace velloc
