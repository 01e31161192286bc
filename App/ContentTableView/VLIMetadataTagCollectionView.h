#pragma once
// The tags item of a row (and the inspector's tag field): a tag collection
// showing the tags of its represented actions and carrying out every tag
// change its chips, editor and menus ask for, through the model, one undo step
// each in the window's undo manager. It is a metadata item of the fluid line
// (its objectName is its model key, VLMTaskOrderedTags), follows the row's
// display style and tag limit through reactive sources, and accepts chips of
// its own dragged to a new place.
//
// Tags on a pasteboard are read back only as existing tags: by hierarchical
// name, or from our tag XML (no DTD, no entities, size-capped) by identifier
// or name. Nothing read from a pasteboard ever creates a tag.

#include "App/ContentTableView/ReactiveValues/ReactiveValueSource.h"
#include "App/ContentTableView/TagCollectionView.h"
#include "App/ContentTableView/VLIConditionalVisibility.h"
#include "App/Theme/VLIFontRegistryClientRegistry.h"
#include "VellocModel/TesselDataObjects/TDOEditingContext.h"

#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VLMTask;
class VLMEditingContext;

namespace platform {
class Error;
}

namespace velloc {

class ReactiveBooleanVariable;

// The largest tag XML read from a pasteboard, and the most tags taken from it.
inline constexpr qsizetype VLITagXMLMaximumBytes = 256 * 1024;
inline constexpr int VLITagXMLMaximumTags = 1000;

// The XML of tags as the pasteboard carries it (identifier and hierarchical name of each).
QByteArray tagXMLContentsForTags(const std::vector<VLMContext*>& tags);
// The existing tags the XML names, in order, each once: by identifier, else by
// whole hierarchical name. False, with an error, for XML that is malformed,
// declares a DTD or entities, is too large or is not tag XML; then nothing is returned.
bool tagsFromTagXMLContents(const QByteArray& xml, const VLMEditingContext* context, std::vector<VLMContext*>* outTags,
                            platform::Error* outError = nullptr);

class VLIMetadataTagCollectionView : public TagCollectionView,
                                     public TagCollectionViewDelegate,
                                     public VLIConditionalVisibility,
                                     public VLIMetadataItem,
                                     public TDOObjectValueChangeHandler,
                                     public VLIFontRegistryClient {
    Q_OBJECT
public:
    explicit VLIMetadataTagCollectionView(QWidget* parent = nullptr);
    ~VLIMetadataTagCollectionView() override;

    // ---- represented actions ----
    VLMTask* representedObject() const;
    void setRepresentedObject(VLMTask* task);
    const QList<VLMTask*>& representedObjects() const { return representedObjects_; }
    void setRepresentedObjects(const QList<VLMTask*>& tasks);
    // A row cell on its way into or out of the reuse pool: lets go of its
    // actions but keeps its chips as they are, unplaced, until the next
    // actions come (they are filled before the row paints again; chips
    // hidden here would only be shown again).
    void letGoOfRepresentedObjectsForReuse();

    // Of the represented actions (deleted ones count as having none): every tag
    // once in order, and the tags all of them carry.
    std::vector<VLMContext*> orderedUniqueTags() const;
    QSet<VLMContext*> allTags() const;
    QSet<VLMContext*> commonTags() const;

    // ---- row wiring ----
    void setConditionalDisplayTagLimitSource(ReactiveObjectValueSourcePtr source);
    const ReactiveObjectValueSourcePtr& conditionalDisplayTagLimitSource() const { return tagLimitSource_; }
    using VLIConditionalVisibility::setConditionalDisplayStyle;
    void setConditionalDisplayStyle(unsigned style, bool animated) override;
    qint64 conditionalDisplayStyle() const override { return localStyle_; }
    void objectValueSourceChangedTo(ReactiveObjectValueSource* source, const QVariant& value, ReactiveSinkContext context) override;

    // ---- metadata line ----
    void setMetadataItemHostView(QWidget* hostView) override;
    QWidget* metadataItemHostView() const { return hostView_; }
    bool isHiddenRegardlessOfSpaceAvailable() const override { return hiddenRegardless_; }
    void setHiddenRegardlessOfSpaceAvailable(bool hidden) override;
    const std::shared_ptr<ReactiveBooleanVariable>& isMetadataItemElided();
    void setIsMetadataItemElided(std::shared_ptr<ReactiveBooleanVariable> variable) { isMetadataItemElided_ = std::move(variable); }

    // ---- TagCollectionViewDelegate ----
    QList<Tag> displayedTags() override;
    void removeTag(const Tag& tag) override;
    using TagCollectionView::removeTag;
    void addTagNamed(const QString& hierarchicalName) override;
    void moveTagLeft(VLMContext* tag) override;
    void moveTagRight(VLMContext* tag) override;
    std::optional<platform::PasteboardItem> pasteboardItemForTag(VLMContext* tag) override;
    void copyTag(VLMContext* tag) override;
    // Only this pasteboard: the reference when it names a tag; the XML only
    // when there is no reference at all. A reference that names no tag gives none.
    std::vector<VLMContext*> tagsFromPasteboard(const platform::Pasteboard& pasteboard) override;
    std::vector<VLMContext*> tagsFromPasteboardItem(const platform::PasteboardItem& item, platform::Error* outError = nullptr);
    // Into every represented action at the location; a chip dropped onto its
    // own place changes nothing.
    void insertTags(const std::vector<VLMContext*>& tags, const TagInsertionLocation& location) override;
    std::optional<QString> removeMenuItemTitleForTagNamed(const QString& hierarchicalName) override;
    // The undo of a removal: lays out and selects the chip of `tag` again.
    void restoreSelection(const Tag& tag);

    // ---- dropping ----
    // Every represented action has the same tags and the drag is one of our chips.
    bool acceptsTagDrop(const QMimeData* data, QObject* source) const;
    QWidget* insertionIndicatorView() const { return insertionIndicator_; }

    // ---- TDOObjectValueChangeHandler ----
    void noteObject(TDOObject* object, const QString& key, const QVariant& fromValue, const QVariant& toValue) override;
    // ---- VLIFontRegistryClient ----
    void fontRegistryDidChange(VLIFontRegistry* registry) override;

    QSize sizeHint() const override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void layoutTags() override;
    void didRequestLayout() override;
    // The widget a drag came from (the platform's drag source; a seam for tests,
    // whose synthetic drag events have none).
    virtual QObject* dragSource(const QDropEvent* event) const;

private:
    // The undo's selection once the row has made room for the chip.
    void selectRestoredTagView(const Tag& tag);
    void tellHostAboutVisibility();
    void tellHostNeedsLayout();
    void observeEditingContextOf(VLMTask* task);
    void applyTagLimitValue(const QVariant& value);
    std::vector<VLMTask*> liveTasks() const;
    // Runs `change` as one named undo step of the actions' undo manager.
    void performAsOneUndoStep(const QString& name, const std::function<void()>& change);

    QList<VLMTask*> representedObjects_;
    VLMEditingContext* observedContext_ = nullptr;
    unsigned localStyle_ = 5;
    std::optional<int> conditionalDisplayTagLimit_;
    ReactiveObjectValueSourcePtr tagLimitSource_;
    std::shared_ptr<ReactiveBooleanVariable> isMetadataItemElided_;
    // Not owned: the line the item sits in.
    QPointer<QWidget> hostView_;
    bool notifiedHost_ = false;
    bool keepsChipsForReuse_ = false;
    bool hiddenRegardless_ = false;
    QWidget* insertionIndicator_ = nullptr;
};

} // namespace velloc
