/*
 * Lets a line edit complete typed text into model objects. Typing sets the filter of the data
 * source, and the shared list reloads from it; accepting a row stores its value together with the
 * text it produced. When the value is asked for, objectValueForString returns the stored one if
 * the text is still the same, and otherwise looks for a single exact match by name. The data
 * source is built on demand from the entity names and the data store, and is dropped when these
 * change. Whether the list is open is asked of the shared controller, since another field can take
 * it.
 */
#include "App/Completion/VLICompletionTextField.h"

#include "App/Completion/VLICompletionController.h"
#include "Platform/NotificationCenter.h"
#include "VellocModel/Fetching/VLMCompletionDataSource.h"
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace velloc {

namespace {

// The indicator: a small chevron at the field's right end.
constexpr int IndicatorWidth = 12;
// Gap between the chevron and the field's right edge. With the width above it, 14 pixels of text
// margin are reserved.
constexpr int IndicatorMargin = 2;

// The bound is strict: a score of exactly five steps does not count as exact.
bool isExactMatch(const VLMCompletionMatch& match) { return match.score > 5 * VLMCompletionScoreKindStep; }

} // namespace

VLICompletionTextField::VLICompletionTextField(QWidget* parent)
    : VLIInteriorDrawingTextField(parent)
{
    // Qt sends textEdited for the person's typing but not for setText, so the text that
    // didSelectObject writes does not discard the value just picked.
    connect(this, &QLineEdit::textEdited, this, [this] { textWasEdited(); });
    connect(this, &VLITextField::editingEnded, this, [this] { editingStatusChanged(false); });
}

VLICompletionTextField::~VLICompletionTextField()
{
    // Ended here because Qt announces the widget's destruction only from the QObject destructor,
    // when this class's part of the field is already gone and the controller would still point to
    // it.
    if (VLICompletionController::sharedController()->currentField() == this)
        VLICompletionController::sharedController()->endCompletionSessionForField(this);
}

// ---- what is completed ----

void VLICompletionTextField::setEntityNames(const QStringList& names)
{
    if (names == entityNames_)
        return;
    entityNames_ = names;
    invalidateDataSource();
}

void VLICompletionTextField::setExcludedObjects(const QList<platform::KeyValueObservable*>& objects)
{
    excludedObjects_ = objects;
    invalidateDataSource();
    invalidateIntrinsicContentSize();
    update();
}

void VLICompletionTextField::setDataStore(VLMXMLDataStore* store)
{
    if (store == store_)
        return;
    store_ = store;
    invalidateDataSource();
}

void VLICompletionTextField::setDataStoreProvider(std::function<VLMXMLDataStore*()> provider)
{
    // Functions cannot be compared, so setting a provider drops the source even if it is the same
    // one as before.
    storeProvider_ = std::move(provider);
    invalidateDataSource();
}

// Looks in a fixed order: the store set directly, then the provider, then the delegate. A provider
// that returns null does not end the search; the delegate is still asked.
VLMXMLDataStore* VLICompletionTextField::dataStore() const
{
    if (store_)
        return store_;
    if (storeProvider_)
        if (VLMXMLDataStore* store = storeProvider_())
            return store;
    if (completionDelegate_)
        return completionDelegate_->completionTextFieldDataStore(const_cast<VLICompletionTextField*>(this));
    return nullptr;
}

void VLICompletionTextField::setOffersNoneValue(bool offers, const QString& title)
{
    offersNoneValue_ = offers;
    noneTitle_ = title;
}

bool VLICompletionTextField::canCreateItemInEntities() const
{
    if (!allowsCreatingItems_)
        return false;
    VLMCompletionDataSource* source = completionDataSource();
    return source && source->canCreateItems();
}

bool VLICompletionTextField::canComplete() const
{
    // A source already in hand is enough when neither a store nor a provider is set. With either
    // of them, the source may belong to another store, so entity names and a current store are
    // required.
    if (dataSource_ && !storeProvider_ && !store_)
        return true;
    return !entityNames_.isEmpty() && dataStore();
}

void VLICompletionTextField::invalidateDataSource()
{
    dataSource_.reset();
    dataSourceStore_ = nullptr;
}

VLMCompletionDataSource* VLICompletionTextField::completionDataSource() const
{
    // A row's field is reused for other rows (and databases): the source follows the store.
    VLMXMLDataStore* store = dataStore();
    // While no store is available the present source is kept; a different store replaces it. This
    // also holds for a source handed in through setCompletionDataSource, whose replacement is then
    // built from the entity names.
    if (dataSource_ && (store_ || storeProvider_ || completionDelegate_) && store && store != dataSourceStore_)
        dataSource_.reset();
    if (!dataSource_) {
        if (entityNames_.isEmpty() || !store)
            return nullptr;
        auto source = std::make_unique<VLMFilteredCompletionDataSource>(store, entityNames_);
        QSet<const platform::KeyValueObservable*> excluded;
        for (platform::KeyValueObservable* object : excludedObjects_)
            excluded.insert(object);
        source->setExcludedObjects(excluded);
        dataSource_ = std::move(source);
        dataSourceStore_ = store;
    }
    // The field owns the source, and the next invalidation destroys it, so callers fetch it anew
    // each time and do not keep the pointer.
    return dataSource_.get();
}

void VLICompletionTextField::setCompletionDataSource(std::unique_ptr<VLMCompletionDataSource> source)
{
    dataSource_ = std::move(source);
    // Remembers the source's own store, so that completionDataSource does not take it for an
    // outdated one when the field uses that same store.
    dataSourceStore_ = dataSource_ ? dataSource_->dataStore() : nullptr;
}

// ---- the list ----

void VLICompletionTextField::showCompletionList()
{
    if (!canComplete() || isCompletionListVisible())
        return;
    // The filter must be set before the session begins, because beginning it reads the matches at
    // once.
    if (VLMCompletionDataSource* source = completionDataSource())
        source->setFilterString(text());
    VLICompletionController::sharedController()->beginCompletionSessionForField(this);
    emit completionListVisibilityChanged(true);
}

void VLICompletionTextField::hideCompletionList()
{
    // Editing end, loss of focus, hiding and a pick can all lead here for the same list; the check
    // makes the signal go out once.
    if (!isCompletionListVisible())
        return;
    VLICompletionController::sharedController()->endCompletionSessionForField(this);
    emit completionListVisibilityChanged(false);
}

bool VLICompletionTextField::isCompletionListVisible() const
{
    return VLICompletionController::sharedController()->isListVisibleForField(this);
}

void VLICompletionTextField::updateCompletionList()
{
    VLMCompletionDataSource* source = completionDataSource();
    if (!source)
        return;
    source->setFilterString(text());
    // An open list is reloaded in place. One closed with Escape opens again at the next typed
    // character, because the edit is still going on.
    if (isCompletionListVisible())
        VLICompletionController::sharedController()->reloadMatches();
    else if (isEditing())
        showCompletionList();
}

void VLICompletionTextField::textWasEdited()
{
    // Typing drops the pick even if the text ends up the same: after a letter is deleted and typed
    // again, the value is looked up by name.
    pickedValue_.reset();
    if (isEditing())
        updateCompletionList();
}

void VLICompletionTextField::editingStatusChanged(bool editing)
{
    updateIndicatorMargins(editing && showsIndicatorWhenEditing_);
    if (!editing)
        hideCompletionList();
    update();
}

bool VLICompletionTextField::acceptChosenCompletion()
{
    if (!isCompletionListVisible())
        return false;
    const std::optional<QVariant> value = VLICompletionController::sharedController()->chosenValue();
    // No row is chosen, so the typed text stands as it is. A chosen None row does not stop here:
    // its optional is filled, with an invalid value inside.
    if (!value)
        return false;
    didSelectObject(*value);
    return true;
}

// ---- values ----

QString VLICompletionTextField::stringForObjectValue(const QVariant& value) const
{
    // A project's information is named by its own action.
    if (auto* info = dynamic_cast<const VLMProjectInfo*>(platform::keyValueObjectFromVariant(value)))
        return info->task() ? info->task()->name() : QString();
    if (auto* named = dynamic_cast<const VLMNamedObject*>(platform::keyValueObjectFromVariant(value)))
        return named->name();
    return {};
}

// Three outcomes: an empty optional when the text does not settle on one object, a filled one with
// an invalid QVariant for None, and a filled one with the object.
std::optional<QVariant> VLICompletionTextField::objectValueForString(const QString& string) const
{
    // The pick settles what the name cannot. With two projects called "Home", the one chosen in
    // the list is returned here, while the lookup below would find two and give up.
    if (pickedValue_ && string == pickedText_)
        return pickedValue_;
    const QString trimmed = string.trimmed();
    // Where None is offered, blank text means None, and so does its title in any letter case.
    // Elsewhere blank text names nothing.
    if (offersNoneValue_ && (trimmed.isEmpty() || (!noneTitle_.isEmpty() && QString::compare(trimmed, noneTitle_, Qt::CaseInsensitive) == 0)))
        return QVariant();
    if (trimmed.isEmpty())
        return std::nullopt;
    VLMCompletionDataSource* shown = completionDataSource();
    if (!shown)
        return std::nullopt;
    // Matched on a copy: the list's filter stays what the person typed.
    const std::unique_ptr<VLMCompletionDataSource> source = shown->copy();
    source->setFilterString(trimmed);
    platform::KeyValueObservable* found = nullptr;
    int exact = 0;
    for (const VLMCompletionMatch& match : source->completionMatches()) {
        if (!isExactMatch(match))
            continue;
        // The same object listed twice in a row counts once: A, A gives one match and A is
        // returned, while A, B gives two and no value.
        if (found == match.object)
            continue;
        found = match.object;
        ++exact;
    }
    // Two projects of the same name: the text names neither for sure.
    if (exact != 1)
        return std::nullopt;
    return platform::keyValueObjectVariant(found);
}

void VLICompletionTextField::didSelectObject(const QVariant& value)
{
    QPointer<VLICompletionTextField> self(this);
    setText(value.isValid() && !value.isNull() ? stringForObjectValue(value) : QString());
    pickedValue_ = value;
    // Read back from the field because a line edit can alter what it is given, for instance by
    // cutting it to its maximum length, and later comparisons are made with text().
    pickedText_ = text();
    hideCompletionList();
    if (completionDelegate_)
        completionDelegate_->completionTextFieldDidSelectMatchValue(this, value);
    // The delegate may have destroyed the field in its reply; going on would post a notification
    // with a dead sender.
    if (!self)
        return;
    platform::NotificationCenter::defaultCenter().postNotification(VLICompletionTextFieldDidSelectMatchValueNotification, this,
                                                                   {{VLICompletionTextFieldMatchValueKey, value}});
}

void VLICompletionTextField::completionListDidPickValue(const QVariant& value)
{
    // Selecting runs the delegate and the notification's observers, after which this field may no
    // longer exist.
    QPointer<VLICompletionTextField> self(this);
    didSelectObject(value);
    // A click on a row is the choice made: the edit ends with it.
    if (self && isEditing())
        endEditing(VLITextMovement::Other);
}

std::optional<QVariant> VLICompletionTextFieldObjectValueBeingCommitted(const VLICompletionTextField* field)
{
    if (!field)
        return std::nullopt;
    return field->objectValueForString(field->text());
}

// ---- keys ----

void VLICompletionTextField::keyPressEvent(QKeyEvent* event)
{
    if (!isEditing()) {
        VLIInteriorDrawingTextField::keyPressEvent(event);
        return;
    }
    // Shift is not in the mask, so Shift with Down still moves the choice; Control, Alt and Meta
    // leave the arrows to the base class.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    VLICompletionController* controller = VLICompletionController::sharedController();
    const bool listShown = isCompletionListVisible();
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!plain)
            break;
        if (!listShown) {
            if (event->key() == Qt::Key_Down && canComplete()) {
                // Down opens the list: every candidate while nothing is typed.
                if (VLMCompletionDataSource* source = completionDataSource())
                    source->setFilterString(text());
                showCompletionList();
                event->accept();
                return;
            }
            break;
        }
        controller->moveChoice(event->key() == Qt::Key_Down ? 1 : -1);
        event->accept();
        return;
    case Qt::Key_Escape:
        if (listShown) {
            // The first Escape only closes the list; the edit goes on.
            hideCompletionList();
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // The chosen match becomes the text; the key then ends editing as usual.
        acceptChosenCompletion();
        // No return here: the key must still reach the base class, whether or not a row was taken.
        break;
    default: break;
    }
    VLIInteriorDrawingTextField::keyPressEvent(event);
}

void VLICompletionTextField::focusInEvent(QFocusEvent* event)
{
    // Read before the base class runs, since its handler may start the edit and the answer would
    // then be lost.
    const bool wasEditing = isEditing();
    // The indicator's room is there before the field measures itself for editing.
    if (!wasEditing) {
        // A new edit: nothing picked yet.
        pickedValue_.reset();
        if (showsIndicatorWhenEditing_)
            updateIndicatorMargins(true);
    }
    VLIInteriorDrawingTextField::focusInEvent(event);
    // The base class did not start an edit after all, so the room reserved for the chevron is
    // given back.
    if (!wasEditing && !isEditing())
        updateIndicatorMargins(false);
}

void VLICompletionTextField::focusOutEvent(QFocusEvent* event)
{
    VLIInteriorDrawingTextField::focusOutEvent(event);
    // The window went away (another window, a menu): the list goes with it.
    // Looked at once the focus has settled, so a click in the list still counts.
    QPointer<VLICompletionTextField> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->hasFocus())
            self->hideCompletionList();
    });
}

void VLICompletionTextField::hideEvent(QHideEvent* event)
{
    // A hidden field must not leave its list floating on the screen.
    hideCompletionList();
    VLIInteriorDrawingTextField::hideEvent(event);
}

void VLICompletionTextField::mousePressEvent(QMouseEvent* event)
{
    if (isEditing() && isDropDownIndicatorVisible() && dropDownIndicatorRect().contains(event->position().toPoint())) {
        if (isCompletionListVisible())
            hideCompletionList();
        else {
            // The chevron shows the unfiltered list even when the field has text.
            // showCompletionList would filter by that text, so the session is begun directly. The
            // next typed character sets the filter back to the field's text.
            if (VLMCompletionDataSource* source = completionDataSource())
                source->setFilterString(QString());
            VLICompletionController::sharedController()->beginCompletionSessionForField(this);
            emit completionListVisibilityChanged(true);
        }
        event->accept();
        return;
    }
    VLIInteriorDrawingTextField::mousePressEvent(event);
}

// ---- look ----

void VLICompletionTextField::setShowsDropDownIndicatorWhenEditing(bool shows)
{
    if (shows == showsIndicatorWhenEditing_)
        return;
    showsIndicatorWhenEditing_ = shows;
    // Room is made at once only if an edit is under way; otherwise focusInEvent makes it when one
    // starts.
    updateIndicatorMargins(shows && hasOrIsSettingUpFieldEditor());
    update();
}

bool VLICompletionTextField::isDropDownIndicatorVisible() const
{
    return showsIndicatorWhenEditing_ && (isSettingUpFieldEditor() || hasOrIsSettingUpFieldEditor());
}

QRect VLICompletionTextField::dropDownIndicatorRect() const
{
    if (!isDropDownIndicatorVisible())
        return {};
    // In a field 200 wide the rectangle starts at 186 and leaves 2 pixels at the right, exactly
    // the 14 that updateIndicatorMargins keeps free of text.
    return QRect(width() - IndicatorWidth - IndicatorMargin, 0, IndicatorWidth, height());
}

void VLICompletionTextField::updateIndicatorMargins(bool shown)
{
    QMargins margins = textMargins();
    const int right = shown ? IndicatorWidth + IndicatorMargin : 0;
    // Leaves early when nothing changes, so repeated calls during focus and editing changes do not
    // cause new layouts.
    if (margins.right() == right)
        return;
    margins.setRight(right);
    setTextMargins(margins);
    invalidateIntrinsicContentSize();
}

void VLICompletionTextField::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the chevron lies on top of the field's background.
    VLIInteriorDrawingTextField::paintEvent(event);
    if (!isDropDownIndicatorVisible())
        return;
    const QRectF r = dropDownIndicatorRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = palette().color(QPalette::PlaceholderText);
    if (!color.isValid())
        color = palette().color(QPalette::Text);
    QPen pen(color, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    const double cx = r.center().x();
    const double cy = r.center().y();
    QPainterPath chevron;
    // Seven pixels wide around the centre, leaving 2.5 of the 12 on both sides. Since y grows
    // downwards, the middle point at +2 is the lowest and the chevron points down.
    chevron.moveTo(cx - 3.5, cy - 1.5);
    chevron.lineTo(cx, cy + 2);
    chevron.lineTo(cx + 3.5, cy - 1.5);
    painter.drawPath(chevron);
}

} // namespace velloc
