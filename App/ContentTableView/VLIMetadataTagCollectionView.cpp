// The tags item of a row: represented actions, the tags it shows, every tag
// change as one undo step, the pasteboard form of a tag and reading it back,
// dropping chips, conditional display, the tag limit source and the fluid
// line's host.
#include "App/ContentTableView/VLIMetadataTagCollectionView.h"

#include "App/ContentTableView/ConditionalImageView.h"
#include "App/ContentTableView/ReactiveValues/ReactiveBooleanVariable.h"
#include "App/ContentTableView/ReactiveValues/VLIConditionalDisplayStyle.h"
#include "App/ContentTableView/VLIMetadataItemHost.h"
#include "App/Tr.h"
#include "Platform/Error.h"
#include "Platform/RunLoop.h"
#include "Platform/UndoManager.h"
#include "PlatformUI/Application.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/OutlineOrder/VLMNameLookup.h"
#include "VellocModel/RowSupport/VLMOutlineMetadataItem.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDebug>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>
#include <algorithm>

namespace velloc {

namespace {

const ReactiveSinkContext TagLimitSourceContext = &TagLimitSourceContext;

const QString TagXMLRoot = QStringLiteral("velloc-tags");
const QString TagXMLElement = QStringLiteral("tag");

enum TagXMLErrorCode : int { TagXMLErrorMalformed = 2201, TagXMLErrorTooLarge = 2202, TagXMLErrorDeclarations = 2203 };

platform::Error tagXMLError(int code)
{
    QString description;
    switch (code) {
    case TagXMLErrorTooLarge:
        description = Tr::tr("The tags on the clipboard are too large to be read.");
        break;
    case TagXMLErrorDeclarations:
        description = Tr::tr("The tags on the clipboard contain declarations that are not accepted.");
        break;
    default:
        description = Tr::tr("The tags on the clipboard could not be read.");
        break;
    }
    return platform::Error::make(platform::VellocErrorDomain, code, description);
}

QMimeData* mimeDataOrNull(const QMimeData* data) { return const_cast<QMimeData*>(data); }

platform::PasteboardItem pasteboardItemFromMimeData(const QMimeData* data)
{
    platform::PasteboardItem item;
    if (!data)
        return item;
    for (const QString& type : {tagReferencePasteboardType(), tagXMLContentsPasteboardType()}) {
        const QString mime = platform::mimeTypeForPasteboardType(type);
        if (data->hasFormat(mime))
            item.setData(data->data(mime), type);
    }
    return item;
}

bool containsTag(const std::vector<VLMContext*>& tags, const VLMContext* tag)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

} // namespace

// ---- tag XML ----

QByteArray tagXMLContentsForTags(const std::vector<VLMContext*>& tags)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    writer.writeStartElement(TagXMLRoot);
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    for (VLMContext* tag : tags) {
        if (!tag || tag->hasBeenDeletedOrInvalidated())
            continue;
        writer.writeEmptyElement(TagXMLElement);
        writer.writeAttribute(QStringLiteral("id"), tag->persistentIdentifier());
        writer.writeAttribute(QStringLiteral("name"), tag->hierarchicalName());
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

bool tagsFromTagXMLContents(const QByteArray& xml, const VLMEditingContext* context, std::vector<VLMContext*>* outTags,
                            platform::Error* outError)
{
    if (outTags)
        outTags->clear();
    if (xml.size() > VLITagXMLMaximumBytes)
        return platform::setError(outError, tagXMLError(TagXMLErrorTooLarge));
    // The reader never fetches external entities; a document that declares
    // anything (a DTD, entities) is refused outright.
    QXmlStreamReader reader(xml);
    std::vector<VLMContext*> found;
    int elements = 0;
    bool sawRoot = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return platform::setError(outError, tagXMLError(TagXMLErrorDeclarations));
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (!sawRoot) {
            if (reader.name() != TagXMLRoot)
                return platform::setError(outError, tagXMLError(TagXMLErrorMalformed));
            sawRoot = true;
            continue;
        }
        if (++elements > VLITagXMLMaximumTags)
            return platform::setError(outError, tagXMLError(TagXMLErrorTooLarge));
        if (reader.name() != TagXMLElement)
            continue;
        if (!context)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        VLMContext* tag = context->tagWithPrimaryKey(attributes.value(QStringLiteral("id")).toString());
        if (!tag || tag->hasBeenDeletedOrInvalidated()) {
            const QString name = attributes.value(QStringLiteral("name")).toString();
            tag = name.isEmpty() ? nullptr : VLMTagWithHierarchicalName(context, name, VLMHierarchicalNameLookupExactObject);
        }
        // A tag this database does not have is left out: reading never creates one.
        if (tag && !containsTag(found, tag))
            found.push_back(tag);
    }
    if (reader.hasError() || !sawRoot)
        return platform::setError(outError, tagXMLError(TagXMLErrorMalformed));
    if (outTags)
        *outTags = std::move(found);
    return true;
}

// ---- the view ----

VLIMetadataTagCollectionView::VLIMetadataTagCollectionView(QWidget* parent)
    : TagCollectionView(parent), VLIConditionalVisibility(this, VLIConditionalDisplayStyleTagEditing)
{
    setObjectName(VLMTaskOrderedTags);
    insertionIndicator_ = new QWidget(this);
    insertionIndicator_->setObjectName(QStringLiteral("insertionIndicator"));
    insertionIndicator_->setAutoFillBackground(true);
    insertionIndicator_->setBackgroundRole(QPalette::Highlight);
    insertionIndicator_->setGeometry(0, 0, 3, 15);
    insertionIndicator_->hide();
    setDelegate(this);
    setTagCollectionAppearance(TagCollectionAppearance::appearance(style()));
    VLIFontRegistryClientRegistry::addFontRegistryClient(this);
}

VLIMetadataTagCollectionView::~VLIMetadataTagCollectionView()
{
    VLIFontRegistryClientRegistry::removeFontRegistryClient(this);
    if (observedContext_)
        observedContext_->removeObjectValueChangeHandler(this);
    if (observedContext_ && observedContext_->undoManager())
        observedContext_->undoManager()->removeAllActionsWithTarget(this);
    if (tagLimitSource_)
        tagLimitSource_->removeObjectValueSink(this, TagLimitSourceContext);
}

// ---- represented actions ----

VLMTask* VLIMetadataTagCollectionView::representedObject() const
{
    return representedObjects_.isEmpty() ? nullptr : representedObjects_.first();
}

void VLIMetadataTagCollectionView::setRepresentedObject(VLMTask* task)
{
    setRepresentedObjects(task ? QList<VLMTask*>{task} : QList<VLMTask*>());
}

void VLIMetadataTagCollectionView::observeEditingContextOf(VLMTask* task)
{
    auto* context = task ? dynamic_cast<VLMEditingContext*>(task->editingContext()) : nullptr;
    if (context == observedContext_)
        return;
    if (observedContext_)
        observedContext_->removeObjectValueChangeHandler(this);
    observedContext_ = context;
    if (observedContext_)
        observedContext_->addObjectValueChangeHandler(this);
}

void VLIMetadataTagCollectionView::setRepresentedObjects(const QList<VLMTask*>& tasks)
{
    // A row letting go of its action says so several times on its way to
    // the reuse pool; none again changes nothing (the same actions again
    // may have new tags, so those are shown afresh).
    const bool keptChips = std::exchange(keepsChipsForReuse_, false);
    if (tasks.isEmpty() && representedObjects_.isEmpty() && !observedContext_ && !keptChips)
        return;
    observeEditingContextOf(tasks.isEmpty() ? nullptr : tasks.first());
    representedObjects_ = tasks;
    QList<platform::KeyValueObservable*> excluded;
    for (const Tag& tag : displayedTags())
        if (!tag.partial)
            excluded.append(tag.modelObject);
    // The completions are made again for other exclusions only (a row is
    // filled again with the same action often).
    if (excluded != tagEditorView()->excludedObjects())
        tagEditorView()->setExcludedObjects(excluded);
    VLMXMLDataStore* store = observedContext_ ? VLMXMLDataStore::dataStoreForEditingContext(observedContext_) : nullptr;
    tagEditorView()->setDataStore(store);
    invalidateIntrinsicContentSize();
}

void VLIMetadataTagCollectionView::letGoOfRepresentedObjectsForReuse()
{
    keepsChipsForReuse_ = true;
    if (representedObjects_.isEmpty() && !observedContext_)
        return;
    observeEditingContextOf(nullptr);
    representedObjects_.clear();
    // Nothing of the database is held while the cell waits.
    tagEditorView()->setExcludedObjects({});
    tagEditorView()->setDataStore(nullptr);
}

std::vector<VLMTask*> VLIMetadataTagCollectionView::liveTasks() const
{
    std::vector<VLMTask*> live;
    for (VLMTask* task : representedObjects_)
        if (task && !task->hasBeenDeletedOrInvalidated())
            live.push_back(task);
    return live;
}

std::vector<VLMContext*> VLIMetadataTagCollectionView::orderedUniqueTags() const
{
    return VLMTask::orderedUniqueTags(liveTasks());
}

QSet<VLMContext*> VLIMetadataTagCollectionView::allTags() const
{
    QSet<VLMContext*> all;
    for (VLMTask* task : liveTasks())
        all.unite(task->tags());
    return all;
}

QSet<VLMContext*> VLIMetadataTagCollectionView::commonTags() const
{
    // A deleted action counts as having no tags.
    if (representedObjects_.isEmpty())
        return {};
    QSet<VLMContext*> common;
    bool first = true;
    for (VLMTask* task : representedObjects_) {
        const QSet<VLMContext*> tags = task && !task->hasBeenDeletedOrInvalidated() ? task->tags() : QSet<VLMContext*>();
        if (first)
            common = tags;
        else
            common.intersect(tags);
        first = false;
    }
    return common;
}

QList<Tag> VLIMetadataTagCollectionView::displayedTags()
{
    QList<Tag> tags;
    if (representedObjects_.size() == 1) {
        // A row's one action: its tags in order, every one in full.
        VLMTask* task = representedObjects_.first();
        if (task && !task->hasBeenDeletedOrInvalidated())
            for (VLMContext* tag : task->orderedTags())
                tags.append(Tag{tag, false});
        return tags;
    }
    const QSet<VLMContext*> common = commonTags();
    for (VLMContext* tag : orderedUniqueTags())
        tags.append(Tag{tag, !common.contains(tag)});
    return tags;
}

// ---- undo ----

void VLIMetadataTagCollectionView::performAsOneUndoStep(const QString& name, const std::function<void()>& change)
{
    platform::UndoManager* undo = observedContext_ ? observedContext_->undoManager() : nullptr;
    if (undo)
        undo->beginUndoGrouping();
    change();
    if (undo) {
        undo->setActionName(name);
        undo->endUndoGrouping();
    }
}

// ---- tag operations ----

void VLIMetadataTagCollectionView::removeTag(const Tag& tag)
{
    const std::vector<VLMTask*> tasks = liveTasks();
    if (tasks.empty() || !tag.modelObject)
        return;
    performAsOneUndoStep(Tr::tr("Remove Tag"), [&] {
        platform::UndoManager* undo = observedContext_ ? observedContext_->undoManager() : nullptr;
        if (undo && undo->isUndoRegistrationEnabled()) {
            // Registered first, so undoing runs it after the tag is back.
            QPointer<VLIMetadataTagCollectionView> self(this);
            undo->registerUndo(this, [self, tag] {
                if (self)
                    self->restoreSelection(tag);
            });
        }
        for (VLMTask* task : tasks)
            task->removeTags({tag.modelObject});
    });
    invalidateIntrinsicContentSize();
}

void VLIMetadataTagCollectionView::restoreSelection(const Tag& tag)
{
    // The undo put the tag back before its change was announced: read the
    // tags anew. When the field is still laid out for one chip fewer, the
    // chip is selected once the row has made room for it, and only while
    // this field still shows the same actions.
    dropMeasuredChips();
    layoutNow();
    if (TagView* chip = tagViewForTag(tag); chip && chip->isVisible()) {
        selectTagView(tag);
        return;
    }
    invalidateIntrinsicContentSize();
    QPointer<VLIMetadataTagCollectionView> self(this);
    platform::RunLoop::performWhenIdle(
        [self, tag, shown = representedObjects_] {
            if (self && self->representedObjects_ == shown)
                self->selectRestoredTagView(tag);
        },
        this);
}

void VLIMetadataTagCollectionView::selectRestoredTagView(const Tag& tag)
{
    if (needsLayout())
        layoutNow();
    TagView* chip = tagViewForTag(tag);
    if (!chip)
        return;
    TagEditorView* editor = tagEditorView();
    if (!chip->isVisible() && editor->hasFocus()) {
        // The editor being typed in takes the room of the chips it hides:
        // it lets go, and takes the keyboard back when that was not enough.
        editor->clearFocus();
        layoutNow();
        if (!chip->isVisible()) {
            editor->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    selectTagView(tag);
}

void VLIMetadataTagCollectionView::addTagNamed(const QString& hierarchicalName)
{
    const std::vector<VLMTask*> tasks = liveTasks();
    if (tasks.empty() || !observedContext_)
        return;
    VLMContext* tag = VLMTagWithHierarchicalName(observedContext_, hierarchicalName, VLMHierarchicalNameLookupExactObject);
    if (!tag)
        return;
    performAsOneUndoStep(Tr::tr("Add Tag"), [&] {
        for (VLMTask* task : tasks)
            if (!task->tags().contains(tag))
                task->addTags({tag});
    });
    invalidateIntrinsicContentSize();
}

void VLIMetadataTagCollectionView::moveTagLeft(VLMContext* tag)
{
    const std::vector<VLMTask*> tasks = liveTasks();
    if (tasks.empty() || !tag)
        return;
    if (allTags() != commonTags()) {
        platform::Application::beep();
        return;
    }
    performAsOneUndoStep(Tr::tr("Move Tag"), [&] {
        for (VLMTask* task : tasks) {
            std::vector<VLMContext*> order = task->orderedTags();
            auto it = std::find(order.begin(), order.end(), tag);
            if (it == order.end() || it == order.begin())
                continue;
            std::iter_swap(it - 1, it);
            task->setOrderedTags(order);
        }
    });
    invalidateIntrinsicContentSize();
}

void VLIMetadataTagCollectionView::moveTagRight(VLMContext* tag)
{
    const std::vector<VLMTask*> tasks = liveTasks();
    if (tasks.empty() || !tag)
        return;
    if (allTags() != commonTags()) {
        platform::Application::beep();
        return;
    }
    performAsOneUndoStep(Tr::tr("Move Tag"), [&] {
        for (VLMTask* task : tasks) {
            std::vector<VLMContext*> order = task->orderedTags();
            auto it = std::find(order.begin(), order.end(), tag);
            if (it == order.end() || it + 1 == order.end())
                continue;
            std::iter_swap(it, it + 1);
            task->setOrderedTags(order);
        }
    });
    invalidateIntrinsicContentSize();
}

void VLIMetadataTagCollectionView::insertTags(const std::vector<VLMContext*>& tags, const TagInsertionLocation& location)
{
    const std::vector<VLMTask*> tasks = liveTasks();
    if (tasks.empty() || tags.empty())
        return;
    VLMContext* anchor = location.tag.modelObject;
    const bool after = location.side == TagInsertionLocation::Side::After;
    bool changes = false;
    std::vector<std::pair<VLMTask*, std::vector<VLMContext*>>> plans;
    for (VLMTask* task : tasks) {
        const std::vector<VLMContext*> current = task->orderedTags();
        // The place is resolved among the tags that stay, before anything
        // moves: dropping a chip onto its own place changes nothing.
        std::vector<VLMContext*> kept;
        std::size_t insertAt = 0;
        bool anchorFound = false;
        for (VLMContext* tag : current) {
            if (tag == anchor && !containsTag(tags, tag)) {
                anchorFound = true;
                insertAt = kept.size() + (after ? 1 : 0);
            } else if (tag == anchor) {
                // The anchor is itself moving: its place is where it stands now.
                anchorFound = true;
                insertAt = kept.size();
            }
            if (!containsTag(tags, tag))
                kept.push_back(tag);
        }
        if (!anchorFound)
            insertAt = kept.size();
        std::vector<VLMContext*> result = kept;
        result.insert(result.begin() + std::ptrdiff_t(insertAt), tags.begin(), tags.end());
        if (result != current)
            changes = true;
        plans.emplace_back(task, std::move(result));
    }
    if (!changes)
        return;
    bool allPresent = true;
    for (VLMTask* task : tasks)
        for (VLMContext* tag : tags)
            allPresent = allPresent && task->tags().contains(tag);
    performAsOneUndoStep(allPresent ? Tr::tr("Move Tag") : Tr::tr("Add Tag"), [&] {
        for (auto& [task, order] : plans)
            if (order != task->orderedTags())
                task->setOrderedTags(order);
    });
    invalidateIntrinsicContentSize();
}

std::optional<QString> VLIMetadataTagCollectionView::removeMenuItemTitleForTagNamed(const QString& name)
{
    const std::vector<VLMTask*> tasks = liveTasks();
    if (tasks.empty())
        return std::nullopt;
    const bool project = std::any_of(tasks.begin(), tasks.end(), [](VLMTask* t) { return isProjectInfoTask(t); });
    const bool several = tasks.size() > 1;
    if (project && several)
        //: Format string for a menu item that will remove a tag from a mixed selection of tasks & projects. Token will be replaced with a tag name.
        return Tr::tr("Remove “%1” from Items").arg(name);
    if (project)
        //: Format string for a menu item that will remove a tag from a single project. Token will be replaced with a tag name.
        return Tr::tr("Remove “%1” from Project").arg(name);
    if (several)
        //: Format string for a menu item that will remove a tag from multiple tasks. Token will be replaced with a tag name.
        return Tr::tr("Remove “%1” from Actions").arg(name);
    //: Format string for a menu item that will remove a tag from a single task. Token will be replaced with a tag name.
    return Tr::tr("Remove “%1” from Action").arg(name);
}

// ---- pasteboard ----

std::optional<platform::PasteboardItem> VLIMetadataTagCollectionView::pasteboardItemForTag(VLMContext* tag)
{
    if (!tag || tag->hasBeenDeletedOrInvalidated() || tag->hierarchicalName().isEmpty())
        return std::nullopt;
    platform::PasteboardItem item;
    item.setString(tag->hierarchicalName(), tagReferencePasteboardType());
    item.setData(tagXMLContentsForTags({tag}), tagXMLContentsPasteboardType());
    return item;
}

void VLIMetadataTagCollectionView::copyTag(VLMContext* tag)
{
    const std::optional<platform::PasteboardItem> item = pasteboardItemForTag(tag);
    if (!item)
        return;
    platform::Pasteboard& pasteboard = platform::Pasteboard::general();
    pasteboard.clearContents();
    pasteboard.writeObjects({*item});
}

std::vector<VLMContext*> VLIMetadataTagCollectionView::tagsFromPasteboard(const platform::Pasteboard& pasteboard)
{
    const QList<platform::PasteboardItem> items = pasteboard.pasteboardItems();
    if (items.isEmpty())
        return {};
    platform::Error error;
    std::vector<VLMContext*> tags = tagsFromPasteboardItem(items.first(), &error);
    if (!error.isNull()) {
        if (platform::Application* app = platform::Application::sharedIfExists(); app && window())
            app->presentError(error, window(), nullptr);
        else
            qWarning().noquote() << QStringLiteral("Could not read tags from the pasteboard: %1").arg(error.localizedDescription());
    }
    return tags;
}

std::vector<VLMContext*> VLIMetadataTagCollectionView::tagsFromPasteboardItem(const platform::PasteboardItem& item,
                                                                             platform::Error* outError)
{
    if (liveTasks().empty() || !observedContext_)
        return {};
    if (item.types().contains(tagReferencePasteboardType())) {
        // A reference that names no tag is a failure, not a reason to look elsewhere.
        const QString name = item.stringForType(tagReferencePasteboardType());
        VLMContext* tag = VLMTagWithHierarchicalName(observedContext_, name, VLMHierarchicalNameLookupExactObject);
        if (tag)
            return {tag};
        return {};
    }
    if (!item.types().contains(tagXMLContentsPasteboardType()))
        return {};
    std::vector<VLMContext*> tags;
    if (!tagsFromTagXMLContents(item.dataForType(tagXMLContentsPasteboardType()), observedContext_, &tags, outError))
        return {};
    return tags;
}

// ---- dropping ----

bool VLIMetadataTagCollectionView::acceptsTagDrop(const QMimeData* data, QObject* source) const
{
    return allTags() == commonTags() && canAcceptTagDrag(data, source);
}

void VLIMetadataTagCollectionView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsTagDrop(event->mimeData(), dragSource(event))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void VLIMetadataTagCollectionView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsTagDrop(event->mimeData(), dragSource(event))) {
        insertionIndicator_->hide();
        event->ignore();
        return;
    }
    const std::optional<TagDraggingDetails> details = draggingDetails(event->position().toPoint(), dragSource(event));
    if (!details) {
        insertionIndicator_->hide();
        event->ignore();
        return;
    }
    const QRectF& frame = details->tagFrame;
    const bool after = details->insertionLocation.side == TagInsertionLocation::Side::After;
    const double x = after ? frame.right() : std::max(0.0, frame.left() - 2.0);
    insertionIndicator_->setGeometry(QRectF(x, frame.top(), 2.0, frame.height()).toRect());
    insertionIndicator_->raise();
    insertionIndicator_->show();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void VLIMetadataTagCollectionView::dragLeaveEvent(QDragLeaveEvent* event)
{
    insertionIndicator_->hide();
    event->accept();
}

void VLIMetadataTagCollectionView::dropEvent(QDropEvent* event)
{
    insertionIndicator_->hide();
    if (!acceptsTagDrop(event->mimeData(), dragSource(event))) {
        event->ignore();
        return;
    }
    const std::optional<TagDraggingDetails> details = draggingDetails(event->position().toPoint(), dragSource(event));
    if (!details) {
        event->ignore();
        return;
    }
    // Only what this drag carries; never the clipboard.
    const std::vector<VLMContext*> tags = tagsFromPasteboardItem(pasteboardItemFromMimeData(mimeDataOrNull(event->mimeData())));
    if (tags.empty()) {
        event->ignore();
        return;
    }
    insertTags(tags, details->insertionLocation);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

QObject* VLIMetadataTagCollectionView::dragSource(const QDropEvent* event) const { return event->source(); }

// ---- conditional display and tag limit ----

void VLIMetadataTagCollectionView::setConditionalDisplayStyle(unsigned style, bool)
{
    if (style == localStyle_)
        return;
    willChangeValueForKey(QStringLiteral("conditionalDisplayStyle"));
    localStyle_ = style;
    const bool hidden = style == VLIConditionalDisplayStyleHidden;
    setHidden(hidden);
    // Shown again, the editor follows its own display style.
    TagEditorView* editor = tagEditorView();
    editor->setHidden(hidden || velloc::conditionalDisplayStyle(editor) == VLIConditionalDisplayStyleHidden);
    if (hidden)
        tagIconView()->hide();
    else
        setNeedsLayout();
    didChangeValueForKey(QStringLiteral("conditionalDisplayStyle"));
}

void VLIMetadataTagCollectionView::applyTagLimitValue(const QVariant& value)
{
    bool ok = false;
    const int limit = value.isValid() && !value.isNull() ? value.toInt(&ok) : 0;
    conditionalDisplayTagLimit_ = ok ? std::optional<int>(limit) : std::nullopt;
    setTagLimit(conditionalDisplayTagLimit_);
}

void VLIMetadataTagCollectionView::setConditionalDisplayTagLimitSource(ReactiveObjectValueSourcePtr source)
{
    if (source == tagLimitSource_)
        return;
    // A row cell may set a new source on every update: the old one must not keep a sink for us.
    if (tagLimitSource_)
        tagLimitSource_->removeObjectValueSink(this, TagLimitSourceContext);
    tagLimitSource_ = std::move(source);
    if (!tagLimitSource_) {
        applyTagLimitValue({});
        return;
    }
    applyTagLimitValue(tagLimitSource_->value());
    tagLimitSource_->addObjectValueSink(this, TagLimitSourceContext);
}

void VLIMetadataTagCollectionView::objectValueSourceChangedTo(ReactiveObjectValueSource* source, const QVariant& value,
                                                             ReactiveSinkContext context)
{
    if (context == TagLimitSourceContext) {
        applyTagLimitValue(value);
        return;
    }
    VLIConditionalVisibility::objectValueSourceChangedTo(source, value, context);
}

// ---- metadata line ----

const std::shared_ptr<ReactiveBooleanVariable>& VLIMetadataTagCollectionView::isMetadataItemElided()
{
    if (!isMetadataItemElided_)
        isMetadataItemElided_ = std::make_shared<ReactiveBooleanVariable>(QStringLiteral("isMetadataItemElided"));
    return isMetadataItemElided_;
}

void VLIMetadataTagCollectionView::setMetadataItemHostView(QWidget* hostView)
{
    hostView_ = hostView;
    tellHostAboutVisibility();
}

void VLIMetadataTagCollectionView::setHiddenRegardlessOfSpaceAvailable(bool hidden)
{
    hiddenRegardless_ = hidden;
    tellHostAboutVisibility();
}

void VLIMetadataTagCollectionView::tellHostAboutVisibility()
{
    VLIMetadataItemHost* host = metadataItemHost(hostView_);
    if (!host || !OutlineMetadataItemFromModelKey(objectName()))
        return;
    host->updateVisibilityForKey(objectName(), !hiddenRegardless_);
}

void VLIMetadataTagCollectionView::tellHostNeedsLayout()
{
    if (notifiedHost_)
        return;
    VLIMetadataItemHost* host = metadataItemHost(hostView_);
    if (!host)
        return;
    notifiedHost_ = true;
    host->metadataItemNeedsLayout(this);
}

void VLIMetadataTagCollectionView::didRequestLayout() { tellHostNeedsLayout(); }

void VLIMetadataTagCollectionView::layoutTags()
{
    // A recycled row is resized before its next action is filled in: that
    // pass would hide every chip only for the fill to show them again.
    if (!keepsChipsForReuse_)
        TagCollectionView::layoutTags();
    notifiedHost_ = false;
}

QSize VLIMetadataTagCollectionView::sizeHint() const { return TagCollectionView::sizeHint(); }

// ---- observation ----

void VLIMetadataTagCollectionView::noteObject(TDOObject* object, const QString& key, const QVariant&, const QVariant&)
{
    if (key == VLMTaskOrderedTags) {
        // Also changes made elsewhere (another row, undo): the chips follow.
        auto* task = dynamic_cast<VLMTask*>(object);
        if (task && representedObjects_.contains(task))
            invalidateIntrinsicContentSize();
        return;
    }
    if (key != VLMNamedObjectHierarchicalName)
        return;
    auto* tag = dynamic_cast<VLMContext*>(object);
    if (!tag)
        return;
    // Another tag's new name can lengthen the shown suffix of one of ours:
    // the next measuring reads the names again, as it did before they were kept.
    dropMeasuredChips();
    if (!allTags().contains(tag))
        return;
    invalidateIntrinsicContentSize();
}

void VLIMetadataTagCollectionView::fontRegistryDidChange(VLIFontRegistry*)
{
    setTagCollectionAppearance(TagCollectionAppearance::appearance(style()));
}

} // namespace velloc
