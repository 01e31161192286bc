#pragma once
// The document window's toolbar. Over the platform's toolbar it follows the
// desktop's toolbar style where Qt exposes it: in the default display mode
// the buttons are laid out as the style's toolbar button style says (icons
// only, text only, text beside or under the icons, followed live when the
// desktop's setting changes), and in the default size mode the icons take the
// style's toolbar icon size.

#include "PlatformUI/Toolbar.h"

namespace velloc {

// The identifiers of the document toolbar's items that other parts name.
inline const QString ViewOptionsToolbarItemIdentifier = QStringLiteral("ViewOptions");
inline const QString QuickOpenToolbarItemIdentifier = QStringLiteral("QuickOpen");
inline const QString ToggleInspectorToolbarItemIdentifier = QStringLiteral("ToggleInspector");
inline const QString QuickEntryToolbarItemIdentifier = QStringLiteral("QuickEntry");
inline const QString SynchronizeWithServerToolbarItemIdentifier = QStringLiteral("SynchronizeWithServer");
inline const QString ForwardAndBackToolbarItemIdentifier = QStringLiteral("ForwardAndBack");
inline const QString GoBackToolbarItemIdentifier = QStringLiteral("GoBack");
inline const QString GoForwardToolbarItemIdentifier = QStringLiteral("GoForward");
inline const QString SearchFieldToolbarItemIdentifier = QStringLiteral("SearchField");
inline const QString ShareToolbarItemIdentifier = QStringLiteral("Share");
inline const QString FlagTasksToolbarItemIdentifier = QStringLiteral("FlagTasks");
inline const QString ToggleFocusStateToolbarItemIdentifier = QStringLiteral("ToggleFocusState");

class VLIToolbar : public platform::Toolbar {
    Q_OBJECT
public:
    explicit VLIToolbar(const QString& identifier, QWidget* parent = nullptr);

    // The display mode the desktop's toolbar style asks for (IconAndLabel
    // when it shows text beside or under the icons).
    static platform::ToolbarDisplayMode desktopDisplayMode(const QStyle* style = nullptr);
    // The button style and icon size the toolbar's modes come to on this desktop.
    static Qt::ToolButtonStyle toolButtonStyleForDisplayMode(platform::ToolbarDisplayMode mode, const QStyle* style = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void followDesktopStyle();

    bool following_ = false;
};

} // namespace velloc
