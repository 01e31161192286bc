#pragma once
// The row cells of the sidebar outlines: a title (edited in place where the
// row's object has a name of its own), a type image on the left and, on the
// right, up to two counters (actions due soon and overdue), a status image
// (on hold, completed, dropped) and a review-needed image. The title is
// coloured and struck through by the object's status.
//
// Classes: SidebarTableCellView (the base), SidebarProjectTableCellView
// (projects and the Inbox row), SidebarProjectReviewTableCellView (projects in
// the Review sidebar), SidebarFolderTableCellView, SidebarTagTableCellView
// (tags and the untagged row).
//
// Counters follow the boolean preference "EnableSidebarCounters": with it
// off no counter shows, whatever the counts. A counter's width is the
// widest of its own text and of the digits 0 to 9 in the counter font, so
// a count never clips and neighbouring rows line up.
//
// Main thread only.

#include "App/ContentTableView/TableCellView.h"
#include "App/ContentTableView/VLITextField.h"
#include "App/Tabs/SidebarTabViewController.h"

#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLabel;
class VLPreference;
class VLMInboxMarker;
class VLMLiveFetch;

namespace velloc {

// The cell identifier of a project row of the Review sidebar.
inline const QString SidebarProjectReviewTableCellIdentifier = QStringLiteral("Review");
// The preference that shows or hides every sidebar counter.
inline const QString SidebarCountersPreferenceKey = QStringLiteral("EnableSidebarCounters");
// The preference that strikes through the titles of completed and dropped rows (on by default).
inline const QString SidebarStrikeResolvedItemsPreferenceKey = QStringLiteral("StrikeResolvedItems");

class SidebarTableCellView : public TableCellView {
    Q_OBJECT
public:
    explicit SidebarTableCellView(QWidget* parent = nullptr);
    ~SidebarTableCellView() override;

    // The preference object of "EnableSidebarCounters" (registered on by default).
    static VLPreference* sidebarCountersPreference();
    // The widest fitting width of the digits 0 to 9 in `font`, rounded up,
    // measured once per font family and point size.
    static int digitWidthForFont(const QFont& font);
    // The rule behind it: the widest of the digits 0 to 9 (as the locale
    // writes them) by the given fitting width, rounded up.
    static int widestDigitWidth(const std::function<double(const QString&)>& fittingWidth);
    // The sidebar's status and review symbols ("pause.circle", "minus.circle",
    // "checkmark.circle", "review"), drawn as template images.
    static QIcon statusSymbol(const QString& name);
    // The label a row reads out: the title, then ", " and the parts (each
    // trimmed of surrounding spaces, joined with ", "); none when no part
    // has text.
    static QString accessibilityLabelForParts(const QString& title, const QStringList& parts);

    VLITextField* titleField() const { return title_; }
    VLITextField* dueSoonCountTextField() const { return dueSoon_; }
    VLITextField* overdueCountTextField() const { return overdue_; }
    QLabel* typeImageView() const { return typeImageView_; }
    QLabel* statusImageView() const { return statusImageView_; }
    QLabel* reviewNeededImageView() const { return reviewImageView_; }

    // ---- counters ----
    // A count of 0, or the preference off, hides the counter.
    void updateNumberOfDueSoonTasks(int count);
    void updateNumberOfOverdueTasks(int count);
    // A counter shows when its count is not 0, the preference is on and no status image takes its place.
    bool isDueSoonCounterShown() const;
    bool isOverdueCounterShown() const;
    // Fills the counters (the subclasses); empty in the base.
    virtual void updateCounters() {}

    // ---- images ----
    void setPerspectiveTintColor(const QColor& color);
    QColor perspectiveTintColor() const { return tintColor_; }
    QIcon typeImage() const { return typeImage_; }
    void setTypeImage(const QIcon& image);
    // Chooses the type image from the represented object.
    void chooseTypeImage();
    QIcon statusImage() const { return statusImage_; }
    void setStatusImage(const QIcon& image);
    QIcon reviewNeededImage() const { return reviewNeededImage_; }
    void setReviewNeededImage(const QIcon& image);
    // The status word the label reads ("inactive", "completed", "dropped"; empty: none).
    QString accessibilityItemStatus() const { return itemStatus_; }
    void setAccessibilityItemStatus(const QString& status) { itemStatus_ = status; }
    // The status image and word of an object's status, by the sidebar's rule.
    void setStatus(const QIcon& image, const QString& word);

    // The label the row reads out (see accessibilityLabelForParts); none
    // when the row has no counter, status or review image.
    QString accessibilityLabel() const;

    // ---- the title ----
    // The object's name, or a live row's (the Inbox, the untagged row).
    virtual QString titleForRepresentedObject() const;
    // The text shown while the title is empty.
    virtual QString namePlaceholderString() const { return {}; }
    // Whether the title may be edited (the row's object has a name of its own).
    virtual bool isTitleEditable() const { return true; }
    // Inactive (greyed) and struck through, by the object's status.
    struct TitleStyle {
        bool inactive = false;
        bool strikethrough = false;
        QColor color;
    };
    virtual TitleStyle titleStyleForRepresentedObject() const;

    // ---- TableCellView ----
    bool isExpandable() const override;
    void setNode(BKTreeNode* node) override;
    void updateCellContents() override;
    void expansionChanged() override;
    void startObservingRepresentedObject(platform::KeyValueObservable* object) override;
    void performOneTimeSetupForDisplayInOutlineView(platform::OutlineView* outlineView) override;
    void updateDisplayForCurrentContentSizeCategory() override;
    void configureDetailFieldKeys() override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
    QSet<QString> representedObjectKeyPathsObserved() const override;
    QSize sizeHint() const override;

    // Lays the views out again (what a constraints update does).
    void layoutCellViews();
    // The title's left margin: 5, 8 for tag cells.
    virtual int titleLeadingMargin() const { return 5; }
    // The live fetch a marker row stands for (the Inbox's, the untagged actions'); none for others.
    VLMLiveFetch* liveFetchOfRow() const;
    // The group object of a group row (the Review sidebar's groups); none for other rows.
    platform::KeyValueObservable* groupObject() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateCounterField(VLITextField* field, int count);

private:
    VLITextField* makeCounterField(unsigned dateStatus);
    void setImageOfView(QLabel* view, QIcon* stored, const QIcon& image);

    VLITextField* title_ = nullptr;
    VLITextField* dueSoon_ = nullptr;
    VLITextField* overdue_ = nullptr;
    QLabel* typeImageView_ = nullptr;
    QLabel* statusImageView_ = nullptr;
    QLabel* reviewImageView_ = nullptr;
    QIcon typeImage_;
    QIcon statusImage_;
    QIcon reviewNeededImage_;
    QColor tintColor_;
    QString itemStatus_;
    int dueSoonCount_ = 0;
    int overdueCount_ = 0;
};

class SidebarProjectTableCellView : public SidebarTableCellView {
    Q_OBJECT
public:
    using SidebarTableCellView::SidebarTableCellView;
    ~SidebarProjectTableCellView() override;

    QString namePlaceholderString() const override;
    bool isTitleEditable() const override;
    void updateCounters() override;
    void updateProjectStatus();
    void updateCellContents() override;
    // The inbox marker of a live row's database (none for a project).
    VLMInboxMarker* inboxMarkerForRepresentedObject() const;

    QSet<QString> representedObjectKeyPathsObserved() const override;
    QSet<QString> representedObjectOutlineRowInvalidatingKeyPaths() const override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
};

class SidebarProjectReviewTableCellView : public SidebarProjectTableCellView {
    Q_OBJECT
public:
    using SidebarProjectTableCellView::SidebarProjectTableCellView;

    bool projectNeedsReview() const;
    void updateReviewStatusImage();
    void updateCellContents() override;
    TitleStyle titleStyleForRepresentedObject() const override;
    QSet<QString> representedObjectKeyPathsObserved() const override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
};

class SidebarFolderTableCellView : public SidebarTableCellView {
    Q_OBJECT
public:
    using SidebarTableCellView::SidebarTableCellView;

    QString namePlaceholderString() const override;
    bool isTitleEditable() const override;
    void updateCounters() override;
    void updateFolderStatus();
    void updateCellContents() override;
    QSet<QString> representedObjectKeyPathsObserved() const override;
    QSet<QString> representedObjectOutlineRowInvalidatingKeyPaths() const override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
};

class SidebarTagTableCellView : public SidebarTableCellView {
    Q_OBJECT
public:
    using SidebarTableCellView::SidebarTableCellView;

    QString namePlaceholderString() const override;
    bool isTitleEditable() const override;
    void updateCounters() override;
    void updateTagStatus();
    void updateCellContents() override;
    int titleLeadingMargin() const override { return 8; }
    QSet<QString> representedObjectKeyPathsObserved() const override;
    void representedObjectChangedValueForKeyPath(const QString& keyPath) override;
};

// The rows' counters, as the Projects and Tags tab trees give them. Counters
// are shown when the preference "EnableSidebarCounters" is on and the cell's
// outline controller lets the cell show counts; otherwise both counts are 0
// (hidden).
// Whether the cell may show counters at all (the preference and its outline controller).
bool sidebarCellShowsCounters(SidebarTableCellView* cell);

// Sets the cell's counters from its row's object: the inbox marker's counts,
// a project's (with its own task), the no-tags marker's totals, a tag's own
// counts (expanded) or totals (collapsed). Answers true when it set them; a
// hidden tag, or a row the tree does not count, keeps its counters (false).
// Other tab trees set both counts to 0 and answer false.
bool updateCountersForSidebarCell(VLMTabTreeController* tree, SidebarTableCellView* cell);

} // namespace velloc
