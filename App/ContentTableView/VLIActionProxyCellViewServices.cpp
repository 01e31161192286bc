// The services the action proxy cell gives its row classes: the delayed
// configurators, the field and button display patterns, the flag and note
// buttons, date field refresh, the project field and the icon handlers.

#include "App/ContentTableView/VLIActionProxyCellView.h"

#include "App/Completion/VLICompletionTextField.h"
#include "App/ContentTableView/ReactiveValues/ReactiveObjectValuedExpression.h"
#include "App/ContentTableView/ReactiveValues/VLIConditionalDisplayStyle.h"
#include "App/ContentTableView/VLIMetadataItemsLayoutManager.h"
#include "App/ContentTableView/VLIOutlineViewController.h"
#include "App/ContentTableView/VLITintedImageCache.h"
#include "App/Theme/VLIFontRegistry.h"
#include "App/Theme/VLILayoutConstraintConstants.h"
#include "App/Tr.h"
#include "BKDataTypes/BKTreeNode.h"
#include "Platform/UndoManager.h"
#include "TesselBase/TBAssertions.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMDataStoreCaches.h"
#include "VellocModel/Fetching/VLMDateFormatter.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Perspectives/VLMAppAreaIdentifier.h"
#include "VellocModel/Trees/VLMTreeController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>

namespace velloc {

namespace {

// A date field's text and its parse, by the database's formatter for the key.
class DateFieldFormatter : public VLIFieldFormatter {
public:
    DateFieldFormatter(VLMEditingContext* context, const QString& key)
        : context_(context)
        , key_(key)
    {
    }
    // A value that does not convert to a valid date shows as an empty string, so an unset date
    // leaves the field blank instead of reaching the formatter.
    QString stringForObjectValue(const QVariant& value) const override
    {
        const QDateTime date = value.toDateTime();
        return date.isValid() ? formatter()->stringForDate(date) : QString();
    }
    QString editingStringForObjectValue(const QVariant& value) const override
    {
        return value.toDateTime().isValid() ? formatter()->editingStringForObjectValue(value) : QString();
    }
    // Blank input counts as a successful parse to a null QVariant, which is how clearing the field
    // clears the date: "   " gives true and a null value. Other text goes to the database's
    // formatter, and its result and error description pass straight through. In the blank case
    // outValue may be null and the error description is left untouched.
    bool getObjectValue(QVariant* outValue, const QString& string, QString* outErrorDescription) const override
    {
        if (string.trimmed().isEmpty()) {
            if (outValue)
                *outValue = QVariant();
            return true;
        }
        return formatter()->getObjectValue(outValue, string, outErrorDescription);
    }
    // The context is compared by address, not by content, so a formatter made for another context
    // does not match even when the key is the same.
    bool formats(const VLMEditingContext* context, const QString& key) const { return context_ == context && key_ == key; }

private:
    // The formatter is looked up anew on each call and not stored here, so a change in the
    // context's caches is picked up by the next string or parse.
    std::shared_ptr<const VLMDateFormatter> formatter() const
    {
        VLMDateFormatterConfiguration configuration;
        configuration.setPropertyName(key_);
        configuration.setUsesRelativeDayNames(true);
        configuration.setUsesCurrentDateAsAutomaticStylingReferenceDate(true);
        // The shared pointer must stay in scope while the raw caches pointer is used, since it is
        // what keeps the extension alive here. The static_cast from void relies on this key
        // holding a VLMDataStoreCaches. With no context or no such extension the pointer is null
        // and a formatter is built below.
        std::shared_ptr<void> hold = context_ ? context_->extension(VLMDataStoreCachesExtensionKey) : nullptr;
        if (auto* caches = static_cast<VLMDataStoreCaches*>(hold.get()))
            return caches->dateFormatterWithConfiguration(configuration);
        // The clock lambda copies this local pointer instead of capturing this, so the returned
        // formatter may outlive the DateFieldFormatter that made it. It still needs the context to
        // be alive when it asks for the time.
        VLMEditingContext* context = context_;
        return std::make_shared<VLMDateFormatter>(configuration, VLMDefaultTimeForDateKey(key_, context ? context->settingWrapper() : nullptr),
                                                  [context] { return context ? context->now() : QDateTime::currentDateTime(); });
    }
    // Not owned: the formatter does not keep the context alive, and a null context is allowed.
    VLMEditingContext* context_;
    QString key_;
};

// The flag in its colour, tinted once per colour: a row is configured on
// every bind.
QImage tinted(const QImage& image, const QColor& color)
{
    // With nothing to tint, or no colour to tint with, the image goes back unchanged and makes no
    // cache entry.
    if (image.isNull() || !color.isValid())
        return image;
    // The cache key is the colour with its alpha, for example "#ffe88a1a" for the opaque fallback
    // flag colour, so two colours that differ in opacity alone do not share a tinted image.
    return VLITintedImageCache::shared().tintedImage(image, [color] { return color; }, color.name(QColor::HexArgb), false);
}

std::shared_ptr<ReactiveObjectCoalescer> coalesced(ReactiveObjectValueSourcePtr source)
{
    return ReactiveObjectCoalescer::coalescerForObjectValueSource(std::move(source));
}

// The styles go through one unsigned parameter so that the pattern results hold the same QVariant
// type, whichever constant was named.
QVariant displayStyleValue(unsigned value) { return QVariant(value); }

// A date field's accessible name: the day in the locale's long format. Rows
// name the same few days over and over; the names are kept per locale.
QString accessibleNameOfDay(const QDate& day)
{
    // These statics are shared by all cells and have no lock, so the function must be called from
    // one thread, the GUI thread that runs the cells.
    static QLocale namedIn;
    static QHash<QDate, QString> names;
    const QLocale locale;
    // The table is emptied when the default locale changes, since the stored names would be in the
    // wrong language, and when it has reached 1024 names. The size test comes before the lookup,
    // so at 1024 entries even a known day causes a fresh start, and the table never grows past
    // that number.
    if (!(locale == namedIn) || names.size() >= 1024) {
        names.clear();
        namedIn = locale;
    }
    if (const auto found = names.constFind(day); found != names.constEnd())
        return *found;
    return *names.insert(day, locale.toString(day, QLocale::LongFormat));
}

} // namespace

// ---- delayed configurators ----

void VLIDelayedConfigurator::addConfiguration(VLIActionProxyCellView* cell, Block block)
{
    // Before the first run a block is just queued. Afterwards it runs at once, so a field added
    // late is still configured; a one-time configurator then drops it, while a repeating one also
    // keeps it for later runs. The call must come before the push below, which moves the block
    // away.
    if (hasRun_) {
        block(cell);
        if (oneTime_)
            return;
    }
    blocks_.push_back(std::move(block));
}

// One-time blocks run once and are released; the others stay for the next call. Example of the
// second kind: with three blocks, of which the second adds a fourth, the fourth runs inside the
// add, the loop still ends at the count of three taken at its start, and the next run covers four.
void VLIDelayedConfigurator::runConfiguration(VLIActionProxyCellView* cell)
{
    // A block may add another; it is run by the add itself once hasRun is set.
    hasRun_ = true;
    // The queue is swapped out before the loop, so blocks_ is already empty while the blocks run
    // and a second call finds nothing to do. What the blocks captured is released when the local
    // deque goes out of scope.
    if (oneTime_) {
        const std::deque<Block> blocks = std::exchange(blocks_, {});
        for (const Block& block : blocks)
            block(cell);
        return;
    }
    // Run in place, every contents update: a block added meanwhile goes to
    // the end (a deque keeps the running one where it is) and is not run again here.
    for (std::size_t i = 0, count = blocks_.size(); i < count; ++i)
        blocks_[i](cell);
}

void VLIRowAccessoryButton::performClick()
{
    // A click handler replaces the base class's click handling altogether. The signal is emitted
    // after the handler returns, so listeners see the state the handler left behind.
    if (clickHandler_) {
        clickHandler_();
        emit accessoryButtonClicked();
        return;
    }
    VLIBorderlessPaddedAccessoryButton::performClick();
}

// ---- hooks that run the configurators ----

void VLIActionProxyCellView::performOneTimeSetupForDisplayInOutlineView(platform::OutlineView* outlineView)
{
    // The base setup goes first. The hasRun checks that follow keep the formatters and the
    // size-dependent fonts from being configured a second time if they have already been run by
    // then.
    VLIContentTableCellView::performOneTimeSetupForDisplayInOutlineView(outlineView);
    if (!formatters_.hasRun())
        configureFormatters();
    if (!contentSize_.hasRun())
        updateDisplayForCurrentContentSizeCategory();
}

// For a cell used without an outline view: the same one-time setup is run with a null outline
// view, and hasBeenConfigured keeps it from being repeated.
void VLIActionProxyCellView::configureForDisplayIfNeeded()
{
    if (!hasBeenConfigured())
        performOneTimeSetupForDisplayInOutlineView(nullptr);
}

// The row's blocks run after the base class has set up its own mapping, so they add to it or
// replace entries in it. This has to happen before the formatter blocks, which skip a field that
// has no key yet.
void VLIActionProxyCellView::configureDetailFieldKeys()
{
    VLIContentTableCellView::configureDetailFieldKeys();
    keyMapping_.runConfiguration(this);
}

void VLIActionProxyCellView::configureFormatters()
{
    VLIContentTableCellView::configureFormatters();
    formatters_.runConfiguration(this);
}

void VLIActionProxyCellView::updateDisplayForCurrentContentSizeCategory()
{
    VLIContentTableCellView::updateDisplayForCurrentContentSizeCategory();
    contentSize_.runConfiguration(this);
}

// The row's display blocks are not run here but in configureConditionalDisplayConditions.
void VLIActionProxyCellView::configureConditionalDisplaySources()
{
    VLIContentTableCellView::configureConditionalDisplaySources();
}

// The blocks run here read the cell's reactive sources, such as isRowSelected and
// delayedIsMouseOverRow, and bind fields and buttons to them, so those sources must exist by now.
void VLIActionProxyCellView::configureConditionalDisplayConditions()
{
    VLIContentTableCellView::configureConditionalDisplayConditions();
    conditionalDisplay_.runConfiguration(this);
}

void VLIActionProxyCellView::themedAppearanceDidChange(VLIThemedAppearance* appearance)
{
    VLIContentTableCellView::themedAppearanceDidChange(appearance);
    // A field's colours are resolved when its style changes: a new theme
    // resolves them again for the style each field shows now.
    for (VLITextField* field : findChildren<VLITextField*>()) {
        if (field == titleTextField())
            continue;
        // The style is changed to a different one and then put back, because setting the same
        // style again would not count as a change. A field in the hover style goes to hidden and
        // back to hover; a hidden field goes by way of visible, as hidden to hidden would change
        // nothing.
        const unsigned style = field->conditionalDisplayStyle();
        field->setConditionalDisplayStyle(style == VLIConditionalDisplayStyleHidden ? VLIConditionalDisplayStyleVisible
                                                                                   : VLIConditionalDisplayStyleHidden);
        field->setConditionalDisplayStyle(style);
    }
    // A cell that is not bound to a node has no contents to refresh.
    if (node())
        setNeedsUpdateCellContents(true);
}

void VLIActionProxyCellView::addKeyMappingConfigurationForField(QWidget* field, const QString& key)
{
    // The block may run long after this call, when the field may have been deleted. The QPointer
    // turns null in that case and the block does nothing; the same guard is used by the other
    // configurations below.
    QPointer<QWidget> guarded(field);
    keyMapping_.addConfiguration(this, [guarded, key](VLIActionProxyCellView* cell) {
        if (!guarded)
            return;
        cell->representedObjectKeyDetailFieldMapping().set(key, guarded);
        // A text field that already has a delegate keeps it; the cell steps in as delegate just
        // where none was set.
        if (auto* text = qobject_cast<VLITextField*>(guarded.data()); text && !text->delegate())
            text->setDelegate(cell);
    });
}

void VLIActionProxyCellView::addFormatterConfigurationForField(QWidget* field, std::shared_ptr<VLIFieldFormatter> formatter)
{
    QPointer<QWidget> guarded(field);
    formatters_.addConfiguration(this, [guarded, formatter](VLIActionProxyCellView* cell) {
        // A formatter is registered when the field still exists, has a key in the mapping and has
        // no formatter yet. A formatter registered earlier therefore wins, and running the block
        // again changes nothing.
        if (guarded && cell->representedObjectKeyDetailFieldMapping().keyForField(guarded).size() && !cell->formatterForField(guarded))
            cell->registerFormatter(formatter, guarded);
    });
}

void VLIActionProxyCellView::addUpdateContentsConfiguration(VLIDelayedConfigurator::Block block)
{
    updateContents_.addConfiguration(this, std::move(block));
}

void VLIActionProxyCellView::addConditionalDisplayConditions(VLIDelayedConfigurator::Block block)
{
    conditionalDisplay_.addConfiguration(this, std::move(block));
}

void VLIActionProxyCellView::addCurrentSizeCategoryConfigurationForMetadataField(VLIMetadataItemIconTextField* item)
{
    // The font is fetched from the registry when the block runs, not when it is added, so a run
    // after a size change applies the font that is current then.
    QPointer<VLIMetadataItemIconTextField> guarded(item);
    contentSize_.addConfiguration(this, [guarded](VLIActionProxyCellView*) {
        if (guarded)
            guarded->valueField()->setDisplayFont(VLIFontRegistry::sharedFontRegistry()->metadataFont());
    });
}

// The list holds weak references: registering a source does not keep it alive, so something else
// has to own it. A null source is ignored.
void VLIActionProxyCellView::registerSourceForForcedUpdates(const std::shared_ptr<ReactiveObjectCoalescer>& source)
{
    if (source)
        forcedUpdateSources_.push_back(source);
}

void VLIActionProxyCellView::pushReactiveUpdatesNow()
{
    VLIContentTableCellView::pushReactiveUpdatesNow();
    // Sources whose owner has let them go are dropped first, so the list does not fill with dead
    // entries when display conditions are set up again. The lock in the loop then holds each
    // source for the length of its push.
    std::erase_if(forcedUpdateSources_, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : forcedUpdateSources_)
        if (auto source = weak.lock())
            source->pushChangesNow();
}

// ---- display patterns ----

std::shared_ptr<ReactivePatternMatch> VLIActionProxyCellView::metadataItemStylePattern(const ReactiveEnvironment& environment)
{
    // The patterns run from the strongest condition to the weakest, and their order is part of the
    // result. A field with a value in a selected row is visible, not subdued, because isValueSet
    // stands before isRowSelected. The names in the expressions must be spelled exactly as the
    // keys of the environment that the caller fills in.
    auto match = ReactivePatternMatch::patternForEnvironment(environment);
    // Until the first contents update is complete the field stays hidden, so that a reused or new
    // row does not briefly show a state that belongs to no task.
    match->addPattern(QStringLiteral("!isInitialUpdateCellContentsComplete"), displayStyleValue(VLIConditionalDisplayStyleHidden));
    match->addPattern(QStringLiteral("isFieldEditing"), displayStyleValue(VLIConditionalDisplayStyleVisible));
    // Unlike the flag and note buttons, a metadata field takes the hover style in a selected row
    // only.
    match->addPattern(QStringLiteral("isWindowKey && delayedIsMouseOverRow && isRowSelected && isMouseOverField"),
                      displayStyleValue(VLIConditionalDisplayStyleHover));
    match->addPattern(QStringLiteral("isValueSet"), displayStyleValue(VLIConditionalDisplayStyleVisible));
    // An empty field still appears, subdued, in a row that is selected or being edited, so there
    // is something to click to fill it in. In other rows it falls through to the hidden default.
    match->addPattern(QStringLiteral("isRowSelected || isRowEditing"), displayStyleValue(VLIConditionalDisplayStyleSubdued));
    match->setDefaultResult(displayStyleValue(VLIConditionalDisplayStyleHidden));
    return match;
}

void VLIActionProxyCellView::addConditionalDisplayConfigurationForMetadataItemField(VLIMetadataItemIconTextField* item,
                                                                                  ReactiveBooleanValueSourcePtr isValueSet)
{
    QPointer<VLIMetadataItemIconTextField> guarded(item);
    // The block holds isValueSet by shared pointer, so the source lives at least as long as the
    // block, while the field itself is held weakly.
    addConditionalDisplayConditions([guarded, isValueSet](VLIActionProxyCellView* cell) {
        if (!guarded)
            return;
        ReactiveEnvironment environment;
        environment.insert(QStringLiteral("isMouseOverField"), guarded->isMouseOverView());
        environment.insert(QStringLiteral("isRowSelected"), cell->isRowSelected());
        environment.insert(QStringLiteral("isRowEditing"), cell->isRowEditing());
        environment.insert(QStringLiteral("isWindowKey"), cell->isWindowKey());
        environment.insert(QStringLiteral("isInitialUpdateCellContentsComplete"), cell->isInitialUpdateCellContentsComplete());
        environment.insert(QStringLiteral("delayedIsMouseOverRow"), cell->delayedIsMouseOverRow());
        environment.insert(QStringLiteral("isValueSet"), isValueSet);
        environment.insert(QStringLiteral("isFieldEditing"), guarded->isFieldEditing());
        auto source = coalesced(metadataItemStylePattern(environment));
        guarded->setConditionalDisplayStyleConditionSource(source);
        // The cell's list is weak, so this adds the source to forced updates without making the
        // cell its owner.
        cell->registerSourceForForcedUpdates(source);
    });
}

// A flag on the task itself takes precedence over an inherited one. Example: not flagged locally,
// flagged effectively and not highlighted gives the outline icon in the flag colour with the text
// "Inherited Flagged". Highlighting alters the colour and nothing else, so an unflagged task under
// the mouse gets a coloured outline but still reads "Unflagged".
QVariantMap VLIActionProxyCellView::flagConfiguration(bool locallyFlagged, bool effectivelyFlagged, bool highlighted)
{
    QColor tint = VLIMetadataItemsLayoutManager::tintColorForAppAreaIdentifier(VLMAppAreaIdentifier::Flagged);
    // A fixed orange stands in when the layout manager has no valid colour; without it, tinted
    // would return the icon uncoloured.
    if (!tint.isValid())
        tint = QColor(0xe8, 0x8a, 0x1a);
    QImage icon;
    QString text;
    QColor color;
    if (locallyFlagged) {
        icon = VLIMetadataItemsLayoutManager::flaggedFilledAttributePlatformIcon();
        text = Tr::tr("Flagged");
        color = tint;
    } else if (effectivelyFlagged) {
        icon = VLIMetadataItemsLayoutManager::flaggedAttributePlatformIcon();
        text = Tr::tr("Inherited Flagged");
        color = tint;
    } else {
        text = Tr::tr("Unflagged");
        color = QGuiApplication::palette().color(QPalette::PlaceholderText);
    }
    if (highlighted)
        color = tint;
    // Covers the unflagged case, which sets no icon above, and also a filled or outline icon that
    // came back null.
    if (icon.isNull())
        icon = VLIMetadataItemsLayoutManager::flaggedAttributePlatformIcon();
    return {{VLIConditionalConfigurationKeyImage, tinted(icon, color)}, {VLIConditionalConfigurationKeyAccessibilityValue, text}};
}

// Attachments count only together with a note: hasAttachments without hasNote still gives the
// empty icon and "Empty note".
QVariantMap VLIActionProxyCellView::noteConfiguration(bool hasNote, bool hasAttachments)
{
    if (hasNote && hasAttachments)
        return {{VLIConditionalConfigurationKeyImage, VLIMetadataItemsLayoutManager::textWithAttachmentNotePlatformIcon()},
                {VLIConditionalConfigurationKeyAccessibilityValue, Tr::tr("Includes one or more attachments")}};
    if (hasNote)
        return {{VLIConditionalConfigurationKeyImage, VLIMetadataItemsLayoutManager::textOnlyNotePlatformIcon()},
                {VLIConditionalConfigurationKeyAccessibilityValue, Tr::tr("Includes note")}};
    return {{VLIConditionalConfigurationKeyImage, VLIMetadataItemsLayoutManager::emptyNotePlatformIcon()},
            {VLIConditionalConfigurationKeyAccessibilityValue, Tr::tr("Empty note")}};
}

void VLIActionProxyCellView::configureFlagAccessoryButton(VLIAccessoryButton* button)
{
    // A starting image, in place until the configuration source set below delivers one.
    button->setImage(VLIMetadataItemsLayoutManager::flaggedAttributePlatformIcon());
    // The configuration's image carries its colour.
    button->setTemplate(false);
    QPointer<VLIAccessoryButton> guarded(button);
    addConditionalDisplayConditions([guarded](VLIActionProxyCellView* cell) {
        if (!guarded)
            return;
        auto pressing = guarded->isPressing();
        auto over = guarded->isMouseOverView();
        auto local = cell->isLocallyFlagged();
        auto effective = cell->isEffectivelyFlagged();
        // The second list names the sources whose changes cause the image to be computed again.
        // The row hover and dark background sources are not read by the lambda; they are listed so
        // that a change in them also refreshes the image and its colours.
        auto configuration = std::make_shared<ReactiveObjectValuedExpression>(
            std::vector<ReactiveObjectValueSourcePtr>{},
            std::vector<ReactiveBooleanValueSourcePtr>{pressing, local, effective, over, cell->delayedIsMouseOverRow(),
                                                       cell->hasDarkBackground()},
            [p = pressing.get(), l = local.get(), e = effective.get(), o = over.get()] {
                // Pressing and hovering both count as highlighted. The lambda reads the sources
                // through raw pointers, which relies on the shared pointers in the list above
                // staying with the expression.
                return QVariant(flagConfiguration(l->value(), e->value(), p->value() || o->value()));
            });
        auto configurationSource = coalesced(configuration);
        guarded->setConditionalConfigurationSource(configurationSource);
        ReactiveEnvironment environment;
        environment.insert(QStringLiteral("isInitialUpdateCellContentsComplete"), cell->isInitialUpdateCellContentsComplete());
        environment.insert(QStringLiteral("isLocallyFlagged"), local);
        environment.insert(QStringLiteral("isEffectivelyFlagged"), effective);
        environment.insert(QStringLiteral("isMouseOverFlagButton"), over);
        environment.insert(QStringLiteral("isPressingFlagButton"), pressing);
        environment.insert(QStringLiteral("delayedIsMouseOverRow"), cell->delayedIsMouseOverRow());
        environment.insert(QStringLiteral("isRowSelected"), cell->isRowSelected());
        environment.insert(QStringLiteral("isWindowKey"), cell->isWindowKey());
        auto match = ReactivePatternMatch::patternForEnvironment(environment);
        match->addPattern(QStringLiteral("!isInitialUpdateCellContentsComplete"), displayStyleValue(VLIConditionalDisplayStyleHidden));
        match->addPattern(QStringLiteral("isPressingFlagButton"), displayStyleValue(VLIConditionalDisplayStylePressed));
        match->addPattern(QStringLiteral("isWindowKey && delayedIsMouseOverRow && isMouseOverFlagButton"),
                          displayStyleValue(VLIConditionalDisplayStyleHover));
        // A flagged task, directly or by inheritance, shows its flag in every row state not caught
        // by a stronger pattern. An unflagged one shows a subdued flag while the row is selected
        // or under the mouse in the key window, and none otherwise.
        match->addPattern(QStringLiteral("isLocallyFlagged || isEffectivelyFlagged"), displayStyleValue(VLIConditionalDisplayStyleVisible));
        match->addPattern(QStringLiteral("(isWindowKey && delayedIsMouseOverRow) || isRowSelected"),
                          displayStyleValue(VLIConditionalDisplayStyleSubdued));
        match->setDefaultResult(displayStyleValue(VLIConditionalDisplayStyleHidden));
        auto styleSource = coalesced(match);
        guarded->setConditionalDisplayStyleConditionSource(styleSource);
        // These sources go to buttonSources_ and not through registerSourceForForcedUpdates, so
        // the loop in pushReactiveUpdatesNow does not reach them.
        cell->buttonSources_.push_back(configurationSource);
        cell->buttonSources_.push_back(styleSource);
    });
}

void VLIActionProxyCellView::configureNoteAccessoryButton(VLIAccessoryButton* button)
{
    button->setAccessibleName(Tr::tr("Note"));
    // Widens the click area to the left and right of the icon, for padded buttons only. The
    // constant is cut to whole pixels, so 3.7 becomes 3, and 2 is used when there are no constants
    // for the font.
    if (auto* padded = qobject_cast<VLIBorderlessPaddedAccessoryButton*>(button)) {
        const VLILayoutConstraintConstants* constants = VLILayoutConstraintConstants::constantsForContentBaseFont();
        const int side = constants ? int(constants->noteIconExtraHorizontalClickAreaPadding()) : 2;
        padded->setImagePadding(QMargins(side, 0, side, 0));
    }
    button->setImage(VLIMetadataItemsLayoutManager::emptyNotePlatformIcon());
    QPointer<VLIAccessoryButton> guarded(button);
    addConditionalDisplayConditions([guarded](VLIActionProxyCellView* cell) {
        if (!guarded)
            return;
        auto pressing = guarded->isPressing();
        auto over = guarded->isMouseOverView();
        auto note = cell->hasNote();
        auto attachments = cell->hasAttachmentsInNote();
        // The picture depends on the note and its attachments alone; the other sources are listed
        // to have it computed again when the mouse state changes.
        auto configuration = std::make_shared<ReactiveObjectValuedExpression>(
            std::vector<ReactiveObjectValueSourcePtr>{},
            std::vector<ReactiveBooleanValueSourcePtr>{pressing, note, attachments, over, cell->delayedIsMouseOverRow()},
            [n = note.get(), a = attachments.get()] { return QVariant(noteConfiguration(n->value(), a->value())); });
        auto configurationSource = coalesced(configuration);
        guarded->setConditionalConfigurationSource(configurationSource);
        ReactiveEnvironment environment;
        environment.insert(QStringLiteral("isInitialUpdateCellContentsComplete"), cell->isInitialUpdateCellContentsComplete());
        environment.insert(QStringLiteral("isMouseOverNoteIcon"), over);
        environment.insert(QStringLiteral("isPressingNoteIcon"), pressing);
        environment.insert(QStringLiteral("isWindowKey"), cell->isWindowKey());
        environment.insert(QStringLiteral("delayedIsMouseOverRow"), cell->delayedIsMouseOverRow());
        environment.insert(QStringLiteral("isRowSelected"), cell->isRowSelected());
        environment.insert(QStringLiteral("hasNote"), note);
        environment.insert(QStringLiteral("isNoteExpanded"), cell->isNoteExpanded());
        auto match = ReactivePatternMatch::patternForEnvironment(environment);
        match->addPattern(QStringLiteral("!isInitialUpdateCellContentsComplete"), displayStyleValue(VLIConditionalDisplayStyleHidden));
        match->addPattern(QStringLiteral("isPressingNoteIcon"), displayStyleValue(VLIConditionalDisplayStylePressed));
        match->addPattern(QStringLiteral("isWindowKey && delayedIsMouseOverRow && isMouseOverNoteIcon"),
                          displayStyleValue(VLIConditionalDisplayStyleHover));
        // An expanded note keeps its icon visible even while it is empty, so the button that
        // closes it again does not vanish or fade.
        match->addPattern(QStringLiteral("hasNote || isNoteExpanded"), displayStyleValue(VLIConditionalDisplayStyleVisible));
        match->addPattern(QStringLiteral("(isWindowKey && delayedIsMouseOverRow) || isRowSelected"),
                          displayStyleValue(VLIConditionalDisplayStyleSubdued));
        match->setDefaultResult(displayStyleValue(VLIConditionalDisplayStyleHidden));
        auto styleSource = coalesced(match);
        guarded->setConditionalDisplayStyleConditionSource(styleSource);
        cell->buttonSources_.push_back(configurationSource);
        cell->buttonSources_.push_back(styleSource);
    });
}

void VLIActionProxyCellView::makeAccessoryButtons()
{
    // Both buttons are made together, so the flag button stands for the pair and a repeated call
    // does nothing. They are children of the cell, which deletes them and is what lets their
    // handlers capture this.
    if (flagButton_)
        return;
    flagButton_ = new VLIRowAccessoryButton(this);
    flagButton_->setObjectName(VLMTaskFlagged);
    flagButton_->setCellView(this);
    flagButton_->setClickHandler([this] { toggleFlagOfRepresentedTask(); });
    configureFlagAccessoryButton(flagButton_);
    noteButton_ = new VLIRowAccessoryButton(this);
    noteButton_->setObjectName(VLMNamedObjectNoteXMLElement);
    noteButton_->setCellView(this);
    noteButton_->setClickHandler([this] { toggleNoteOfRow(); });
    configureNoteAccessoryButton(noteButton_);
}

bool VLIActionProxyCellView::isFlagAccessoryButton(const QAbstractButton* button) const
{
    // The test for null matters: before the buttons are made flagButton_ is null too, and a null
    // argument would otherwise compare equal to it.
    return button && button == flagButton_.data();
}

// ---- date fields ----

void VLIActionProxyCellView::applyDateFieldFont(VLITextField* field, bool inherited)
{
    // The font is set for both cases on each update, so a field that showed an inherited date
    // returns to the plain font once the date is the task's own.
    VLIFontRegistry* fonts = VLIFontRegistry::sharedFontRegistry();
    if (inherited)
        field->setDisplayFont(fonts->inheritedDateTimeMetadataFont(), fonts->dateTimeMetadataFont());
    else
        field->setDisplayFont(fonts->dateTimeMetadataFont());
}

// Shows the object's own date unless a valid effective date differs from it, and returns whether a
// date is present. Own date 10 May and effective date 5 May shows 5 May as inherited; no own date
// and effective 5 May does the same; equal dates show as the task's own. An empty inheritedKey
// skips the comparison.
bool VLIActionProxyCellView::updateDateField(VLITextField* field, const QString& directKey, const QString& inheritedKey,
                                             bool* outInherited)
{
    // This early return leaves outInherited unwritten, so a caller that may pass a null field must
    // set it beforehand.
    if (!field)
        return false;
    platform::KeyValueObservable* object = representedObject();
    QVariant value;
    bool inherited = false;
    // No values are read from a deleted object; the field is then treated as having no date.
    if (object && !representsDeletedObject()) {
        value = object->valueForKey(directKey);
        if (!inheritedKey.isEmpty()) {
            // Effective dates reflect an edit in progress.
            platform::UndoManager* undo = undoManager();
            // An open undo group means there may be changes not yet summed up. The summaries must
            // be updated before the effective date is read below, or the field would show the date
            // from before the edit. Outside a group the step is skipped.
            auto* task = representedTask();
            if (undo && undo->groupingLevel() >= 1 && task)
                if (auto* context = dynamic_cast<VLMEditingContext*>(task->editingContext()))
                    context->updateSummaries();
            const QVariant effective = object->valueForKey(inheritedKey);
            const bool present = effective.toDateTime().isValid();
            // An invalid effective date never replaces the task's own date, and an equal one is
            // not marked as inherited.
            if (present && (!value.toDateTime().isValid() || effective.toDateTime() != value.toDateTime())) {
                value = effective;
                inherited = true;
            }
        }
    }
    // The font and outInherited are settled before the check that may leave the text alone, so
    // both are current even for a field whose text must not be touched, and the return value still
    // tells whether there is a date.
    applyDateFieldFont(field, inherited);
    if (outInherited)
        *outInherited = inherited;
    if (!shouldUpdateContentsOfDetailTextField(field))
        return value.toDateTime().isValid();
    // A focused field gets the form meant for typing, the others the display form.
    const QString text = field->hasFocus() ? editingStringForObject(value, field) : displayStringForObject(value, field);
    field->setStringValue(text);
    const QDateTime date = value.toDateTime();
    // Each new name is an accessibility event: only a changed one is set.
    const QString name = date.isValid() ? accessibleNameOfDay(date.date()) : QString();
    if (field->accessibleName() != name)
        field->setAccessibleName(name);
    return date.isValid();
}

std::shared_ptr<VLIFieldFormatter> VLIActionProxyCellView::dateFieldFormatter(VLMEditingContext* context, const QString& key)
{
    return std::make_shared<DateFieldFormatter>(context, key);
}

// DateFieldFormatter is private to this source file, so other code recognises one through this
// test. A null formatter or one of another class gives false.
bool VLIActionProxyCellView::isDateFieldFormatter(const VLIFieldFormatter* formatter, const VLMEditingContext* context,
                                                  const QString& key)
{
    const auto* date = dynamic_cast<const DateFieldFormatter*>(formatter);
    return date && date->formats(context, key);
}

// ---- the project field ----

VLIMetadataItemIconTextField* VLIActionProxyCellView::projectCompletionTextField(QWidget* parent)
{
    VLIMetadataItemIconTextField* item = VLIMetadataItemIconTextField::makeProjectMetadataIconTextField(parent);
    item->setObjectName(VLMTaskAssignedProjectTask);
    if (VLITextField* field = item->valueField()) {
        // Setting the delegate here first means the key mapping block finds one and leaves it in
        // place.
        field->setDelegate(this);
        // The key mapping must be added before the formatter. If the configurators have already
        // run, both blocks execute at once, and the formatter block would skip a field that has no
        // key yet.
        addKeyMappingConfigurationForField(field, VLMTaskAssignedProjectTask);
        addFormatterConfigurationForField(field, VLINamedObjectNameFormatter::formatter());
    }
    addCurrentSizeCategoryConfigurationForMetadataField(item);
    return item;
}

// ---- clicks ----

bool VLIActionProxyCellView::performedCellViewSelectionIfPreferredToButtonAction()
{
    // Returns true when the click was spent on selecting the row, in which case the caller must
    // not carry out its own action. A row that is one of several selected is not singly selected,
    // so it too is selected first. With no delegate to ask, the action goes ahead.
    if (isRowSinglySelected()->value())
        return false;
    TableCellViewDelegate* delegate = this->delegate();
    if (!delegate)
        return false;
    const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    // Control wins over Shift: with both held, toggle is true and extend is false. On macOS Qt
    // reports the Command key as ControlModifier.
    const bool toggle = modifiers & Qt::ControlModifier;
    const bool extend = (modifiers & Qt::ShiftModifier) && !toggle;
    delegate->cellViewWantsSelection(this, toggle, extend);
    return true;
}

// The first press on an icon in a row that is not the sole selection just selects the row; a press
// in the singly selected row moves the focus into the field.
void VLIActionProxyCellView::handleInlineEditingFieldIconPressed(QWidget* sender)
{
    if (performedCellViewSelectionIfPreferredToButtonAction())
        return;
    VLIMetadataItemIconTextField* item = nullptr;
    // The icon may be nested inside the item, so the search climbs the parents from the sender and
    // stops at the cell itself.
    for (QWidget* up = sender; up && up != this; up = up->parentWidget())
        if ((item = qobject_cast<VLIMetadataItemIconTextField*>(up)))
            break;
    if (!item) {
        TB_NOTREACHED(QStringLiteral("A field icon outside any metadata item"));
        return;
    }
    if (QWidget* target = item->viewAcceptingFirstResponder())
        target->setFocus(Qt::MouseFocusReason);
}

// In an outline the tree controller makes the change; elsewhere the task is changed directly.
// Without a task there is nothing to flag, and the user hears a beep.
void VLIActionProxyCellView::toggleFlagOfRepresentedTask()
{
    VLMTask* task = representedTask();
    auto* controller = dynamic_cast<VLIOutlineViewController*>(delegate());
    VLMTreeController* tree = controller ? controller->treeController() : nullptr;
    if (!task) {
        QApplication::beep();
        return;
    }
    if (tree) {
        tree->toggleFlagState({task});
        return;
    }
    // Outside an outline: the same change, one undo step of the task's context.
    platform::UndoManager* undo = undoManager();
    // The new state is worked out once, before the change, because the action name needs it
    // afterwards: a flagged task gives false here and the step is called "Unflag".
    const bool flag = !task->isFlagged();
    if (undo)
        undo->beginUndoGrouping();
    task->setFlagged(flag);
    // The name is set while the group is still open, so it belongs to this step, and the end must
    // match the begin above. Without an undo manager the flag changes with no grouping.
    if (undo) {
        undo->setActionName(flag ? Tr::tr("Flag") : Tr::tr("Unflag"));
        undo->endUndoGrouping();
    }
}

void VLIActionProxyCellView::toggleNoteOfRow()
{
    // Showing or hiding a note is the outline's business, so there is no fallback as there is for
    // the flag: with another kind of delegate, or no node, the call just beeps.
    auto* controller = dynamic_cast<VLIOutlineViewController*>(delegate());
    if (!controller || !node()) {
        QApplication::beep();
        return;
    }
    controller->toggleNodeNote(node(), true, true);
}

bool VLIActionProxyCellView::performFieldToggle(const QString& selector)
{
    // Built once, on the first call, and shared by the cells. The selector must match in full,
    // including the colon at the end: "toggleDueFieldEditing" without it is not found.
    static const QHash<QString, void (VLIActionProxyCellView::*)()> toggles{
        {QStringLiteral("toggleProjectFieldEditing:"), &VLIActionProxyCellView::toggleProjectFieldEditing},
        {QStringLiteral("toggleTagsFieldEditing:"), &VLIActionProxyCellView::toggleTagsFieldEditing},
        {QStringLiteral("toggleDeferFieldEditing:"), &VLIActionProxyCellView::toggleDeferFieldEditing},
        {QStringLiteral("togglePlannedFieldEditing:"), &VLIActionProxyCellView::togglePlannedFieldEditing},
        {QStringLiteral("toggleDueFieldEditing:"), &VLIActionProxyCellView::toggleDueFieldEditing},
        {QStringLiteral("toggleRepeatFieldEditing:"), &VLIActionProxyCellView::toggleRepeatFieldEditing},
        {QStringLiteral("toggleTimeEstimateFieldEditing:"), &VLIActionProxyCellView::toggleTimeEstimateFieldEditing},
        {QStringLiteral("toggleNotificationsFieldEditing:"), &VLIActionProxyCellView::toggleNotificationsFieldEditing},
        {QStringLiteral("toggleCompletionFieldEditing:"), &VLIActionProxyCellView::toggleCompletionFieldEditing},
    };
    const auto it = toggles.constFind(selector);
    // False tells the caller that the selector is not one of these toggles. True means that the
    // toggle was called, not that it changed something.
    if (it == toggles.constEnd())
        return false;
    (this->*it.value())();
    return true;
}

void VLIActionProxyCellView::setUsesSimpleMetadataLine(bool uses)
{
    usesSimpleMetadataLine_ = uses;
    // Turning the option off hides the line at once; turning it on does not by itself show a line
    // that is hidden.
    metadataLine_->setVisible(uses && metadataLine_->isVisible());
    // The metadata line affects how tall the row is, so the height is invalidated along with the
    // contents. A cell without a node has neither to update.
    if (node())
        setNeedsUpdateCellContentsInvalidatingHeight(true, true);
}

} // namespace velloc
