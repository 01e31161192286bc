#pragma once
// The outline of the content pane and of the other outlines of actions and
// projects: rows of at least one line of the content fonts, the content
// background, hover tracking and the command that attaches one file to the
// notes of the selected action rows.
//
// Hover tracking: as the pointer moves over the rows (real mouse-move events
// of the viewport), hoveredCellView is the cell of the row under it and
// hoveredView the control inside that cell under it (the first, in the
// cell's subviewsForMouseTracking order, that wants tracker messages and
// whose bounds checker, if any, contains the point). Each change tells the
// view it leaves mouseTrackerDidExit and the one it enters
// mouseTrackerDidEnter (VLIViewExtensions.h), only when they want tracker
// messages. Leaving the outline clears both; a reload under a still pointer
// finds them again.
//
// "placeAttachment:" (enabled when at least one row is selected and every
// selected row is an action or project row) asks for one file, and, for
// more than one row, whether that file may go to all of them; then the file
// becomes an attachment of each row's action, at the end of its note, all
// in one undo step ("Attach File"). Notes opened only for the attachment
// close again for rows where it failed; the failure is shown.
//
// Main thread only.

#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLIOutlineView.h"
#include "PlatformUI/Alert.h"
#include "TesselAppKit/TAAppearance.h"

#include <QPointer>
#include <QSet>
#include <functional>

class VLMTask;

namespace platform {
class Error;
}

namespace velloc {

class TableCellView;

// A cell that can take a file into its action's note.
class VLIAttachmentReceivingCell {
public:
    virtual ~VLIAttachmentReceivingCell() = default;
    // The action whose note receives attachments.
    virtual VLMTask* attachmentReceivingTask() const = 0;
};

class VLIContentOutlineView : public VLIOutlineView {
    Q_OBJECT
public:
    explicit VLIContentOutlineView(QWidget* parent = nullptr);
    ~VLIContentOutlineView() override;

    double defaultRowHeight() const override;
    double dropGutterHeight() const override { return 0; }
    void setContentInsets(const TAEdgeInsets& insets);

    // ---- hover ----
    TableCellView* hoveredCellView() const { return hoveredCellView_; }
    QWidget* hoveredView() const { return hoveredView_; }
    bool isMouseInside() const { return mouseInside_; }
    // Brings the hover state up to date with the pointer at a viewport point
    // (the event handlers call it; reloads with the pointer's current place).
    void updateHoverAtViewportPoint(const QPoint& point);
    void resetHover();
    // The pointer moved over a widget inside the rows (at a viewport point).
    void noteMouseMovedInside(const QPoint& viewportPoint);

    void reloadData() override;

    // ---- attachments ----
    // Action "placeAttachment:".
    void placeAttachment(QObject* sender = nullptr);
    bool validateUserInterfaceItem(platform::UserInterfaceItem* item) override;
    // The selected rows' cells that take attachments, in row order.
    QList<TableCellView*> selectedAttachmentReceivingCells() const;
    // Attaches the file at `path` to the notes of the selected action rows
    // (no questions asked); false (and the error) when any row failed.
    bool attachFileToSelectedRows(const QString& path, platform::Error* outError = nullptr);
    // Attaches the files at `paths` to the notes of `cells`' actions, in one
    // undo step; each file is read once. False (and the first error) when
    // any file could not be read or any row failed.
    bool attachFilesToCells(const QList<TableCellView*>& cells, const QStringList& paths,
                            platform::Error* outError = nullptr);
    bool acceptsDroppedFilesOnItem(const BKTreeNode* item) const override;
    bool attachDroppedFilesToItem(BKTreeNode* item, const QStringList& paths, platform::Error* outError) override;
    // The largest file attached (the model stores the bytes in the package).
    static constexpr qint64 MaximumAttachmentSize = qint64(1) << 30;

    // Tests: when set, file choices are handed to the presenter instead of a
    // file dialog; it answers with a path (empty: cancelled).
    using FileChooserPresenter = std::function<void(QWidget* window, std::function<void(const QString& path)> respond)>;
    static void setFileChooserPresenter(FileChooserPresenter presenter);

    QString accessibleTitle() const;

protected:
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyContentBackground();
    void setHoveredCellView(TableCellView* cell);
    void setHoveredView(QWidget* view);
    void askForFileAndAttach(const QList<TableCellView*>& cells);

    QObject* hoverFilter_ = nullptr;
    QPointer<TableCellView> hoveredCellView_;
    QPointer<QWidget> hoveredView_;
    bool mouseInside_ = false;
};

} // namespace velloc
