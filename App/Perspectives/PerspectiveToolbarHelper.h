#pragma once
// The toolbar items that switch a document window to a perspective: one item
// per perspective, identified by the perspective's identifier followed by
// ".PerspectiveTemplate". Clicking one switches the front document window
// (a new window of the default database when the perspective always opens in
// one; the Alt key reverses that). An item whose perspective no longer exists
// is disabled, and clicked anyway it beeps.

#include "TesselAppKit/TAToolbarWindowController.h"

namespace velloc {

inline const QString PerspectiveToolbarItemIdentifierSuffix = QStringLiteral(".PerspectiveTemplate");

class PerspectiveToolbarHelper : public TAToolbarHelper {
public:
    static QString toolbarIdentifierForPerspectiveIdentifier(const QString& perspectiveIdentifier);
    // Empty for an identifier that is not a perspective item's.
    static QString perspectiveIdentifierForPerspectiveToolbarIdentifier(const QString& toolbarIdentifier);
    static bool isPerspectiveToolbarIdentifier(const QString& identifier);

    QString templateItemIdentifier() const override { return QStringLiteral("PerspectiveTemplate"); }
    // One per perspective: the built-in ones and the default database's own.
    QStringList allowedItemIdentifiers() const override;
    platform::ToolbarItem* itemForIdentifier(const QString& identifier, bool willBeInserted) override;
    void finishSetupForToolbarItem(platform::ToolbarItem* item, platform::Toolbar* toolbar, bool willBeInserted) override;

    // Opens the perspective of a perspective item, as its click does; false
    // (with a beep) when the perspective no longer exists.
    static bool openPerspectiveOfToolbarIdentifier(const QString& toolbarIdentifier, bool alternate);
};

} // namespace velloc
