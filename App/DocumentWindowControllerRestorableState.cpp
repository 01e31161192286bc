// The document window controller's restorable state: one property-list
// dictionary of plain values (numbers, strings, booleans, lists, maps),
// rebuilt from the window whenever it is needed, travelling through the
// platform's window restoration and, for the default database's windows,
// through the "RestorableState" user default. It comes back from files and
// defaults anyone can write, so every field is checked on its own when read:
// one of the wrong type, or naming a perspective that no longer exists, is
// left out and the rest still applies.

#include "App/DocumentWindowController.h"

#include "App/ContentControllers/ContentViewController.h"
#include "App/SidebarViewController.h"

#include "App/DocumentSplitViewController.h"
#include "Platform/RunLoop.h"
#include "PlatformUI/Window.h"
#include "TesselAppKit/TAWindowCascade.h"
#include "TesselFoundation/VLPreference.h"
#include "VellocModel/Trees/VLMStateRestoringObject.h"

#include <QGuiApplication>
#include <QLoggingCategory>

#include <cmath>

namespace velloc {

Q_LOGGING_CATEGORY(lcWindowState, "velloc.documentwindow.state")

namespace {

const QString ArchiveQueueKey = QStringLiteral("archiveDefaultState");

// Goes by the stored type, so a string such as "12" or a boolean is refused although QVariant
// could convert it. Infinity and NaN are refused as well, which keeps later comparisons and
// rounding meaningful.
bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble());
    default:
        return false;
    }
}

bool isBool(const QVariant& value) { return value.typeId() == QMetaType::Bool; }
bool isMap(const QVariant& value) { return value.typeId() == QMetaType::QVariantMap; }
bool isString(const QVariant& value) { return value.typeId() == QMetaType::QString; }

// The order x, y, width, height is the one frameFromValue() reads back; changing one without the
// other would misread saved frames.
QVariant frameValue(const QRect& frame) { return QVariantList{frame.x(), frame.y(), frame.width(), frame.height()}; }

// A frame of four numbers; none for anything else.
std::optional<QRect> frameFromValue(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = value.toList();
    if (list.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        // The bound of a million either way keeps the rounded value well inside int. Fractions are
        // accepted: 100.5 becomes 101.
        if (!isNumber(list.at(i)) || std::fabs(list.at(i).toDouble()) > 1e6)
            return std::nullopt;
        v[i] = int(std::lround(list.at(i).toDouble()));
    }
    // A zero or negative size still passes here, since this checks only the form.
    // windowFrameFromStateDictionary() turns such a frame down.
    return QRect(v[0], v[1], v[2], v[3]);
}

// Where a client cannot place its window (Wayland), only the size is restored.
bool clientsCanPlaceWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void applyFrame(platform::Window* window, const QRect& frame)
{
    if (clientsCanPlaceWindows())
        window->setFrame(frame, false);
    else
        window->resize(frame.size());
}

} // namespace

// ---- reading a state ----

// The fields of a state that have the right type, the rest left out; the
// content states only of perspectives the window can show.
static QVariantMap validatedState(const QVariantMap& state, const DocumentWindowController& controller)
{
    // The result is built up from nothing, so a key not handled below never gets through. A new
    // field in the state needs its own check here, or it is saved but lost on every restore.
    QVariantMap valid;
    // An absent key is passed over silently; a present one of the wrong type is logged and left
    // out. Either way the caller sees a missing key and uses its default.
    auto keepIf = [&](const QString& key, bool (*check)(const QVariant&)) {
        const auto it = state.constFind(key);
        if (it == state.cend())
            return;
        if (check(*it))
            valid.insert(key, *it);
        else
            qCInfo(lcWindowState, "The saved window state's %s is not of the expected type; it is ignored.", qPrintable(key));
    };
    if (const std::optional<QStringList> focus = VLMRestorableStateStringList(state, DocumentWindowRestorableStateFocusedObjectsKey)) {
        if (!focus->isEmpty())
            valid.insert(DocumentWindowRestorableStateFocusedObjectsKey, *focus);
    } else {
        qCInfo(lcWindowState, "The saved window state's focus is not a list of identifiers; it is ignored.");
    }
    keepIf(DocumentWindowRestorableStateSelectedToolbarItemKey, isString);
    keepIf(DocumentWindowRestorableStateToolbarVisibleKey, isBool);
    if (state.contains(DocumentWindowRestorableStateFrameKey)) {
        if (frameFromValue(state.value(DocumentWindowRestorableStateFrameKey)))
            valid.insert(DocumentWindowRestorableStateFrameKey, state.value(DocumentWindowRestorableStateFrameKey));
        else
            qCInfo(lcWindowState, "The saved window state's frame is not four numbers; it is ignored.");
    }
    keepIf(DocumentWindowRestorableStatePerspectiveBarVisibleKey, isBool);
    keepIf(DocumentWindowRestorableStateInspectorVisibleKey, isBool);
    // Accepts 0 up to but not including 100000, and stores the width as a double whatever number
    // type it came in.
    if (state.contains(DocumentWindowRestorableStateSidebarWidthKey)) {
        const QVariant width = state.value(DocumentWindowRestorableStateSidebarWidthKey);
        if (isNumber(width) && width.toDouble() >= 0 && width.toDouble() < 1e5)
            valid.insert(DocumentWindowRestorableStateSidebarWidthKey, width.toDouble());
        else
            qCInfo(lcWindowState, "The saved window state's sidebar width is not a width; it is ignored.");
    }
    keepIf(DocumentWindowRestorableStateSearchScopeKey, isString);
    if (state.contains(VLMPerspectiveViewStateSidebarStateKey)) {
        const QVariant sidebar = state.value(VLMPerspectiveViewStateSidebarStateKey);
        const QVariant active = isMap(sidebar) ? sidebar.toMap().value(DocumentWindowRestorableStateActiveTabKey) : QVariant();
        QVariantMap validSidebar = isMap(sidebar) ? sidebar.toMap() : QVariantMap();
        // The active tab is taken out first and put back only if the window can show it, while the
        // sidebar's other entries stay. A state of a deleted tab plus one more entry keeps that
        // entry, and internalRestoreState() then supplies the current perspective.
        validSidebar.remove(DocumentWindowRestorableStateActiveTabKey);
        if (isString(active) && controller.hasPerspectiveWithIdentifier(active.toString()))
            validSidebar.insert(DocumentWindowRestorableStateActiveTabKey, active);
        else if (active.isValid())
            qCInfo(lcWindowState, "The saved window state names a perspective the window cannot show; it is ignored.");
        if (isMap(sidebar))
            valid.insert(VLMPerspectiveViewStateSidebarStateKey, validSidebar);
    }
    if (state.contains(VLMPerspectiveViewStateContentStateKey)) {
        const QVariant contents = state.value(VLMPerspectiveViewStateContentStateKey);
        QVariantMap validContents;
        if (isMap(contents)) {
            const QVariantMap map = contents.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                if (isMap(*it) && controller.hasPerspectiveWithIdentifier(it.key()))
                    validContents.insert(it.key(), *it);
        } else {
            qCInfo(lcWindowState, "The saved window state's content states are not a dictionary; they are ignored.");
        }
        // The key is set even when no entry survives, so a state that had content states does not
        // become empty through this check.
        valid.insert(VLMPerspectiveViewStateContentStateKey, validContents);
    }
    return valid;
}

QVariantMap DocumentWindowController::defaultState() const
{
    // Windows that are not the default database's get an empty map, so the callers that fall back
    // to this start with no content states.
    if (!isDefaultDocumentWindow())
        return {};
    const QVariant stored = VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->objectValue();
    return isMap(stored) ? stored.toMap() : QVariantMap();
}

QRect DocumentWindowController::windowFrameFromStateDictionary(const QVariantMap& state, platform::Window* window)
{
    // Without a usable saved frame the result is the default size at the window's present corner,
    // or at 0, 0 when no window is given. A saved 100, 50, 0, 600 ends there, because its width is
    // zero.
    if (const std::optional<QRect> frame = frameFromValue(state.value(DocumentWindowRestorableStateFrameKey)))
        if (frame->width() > 0 && frame->height() > 0)
            return *frame;
    const QPoint origin = window ? window->frame().topLeft() : QPoint();
    return QRect(origin, QSize(DefaultWindowWidth, DefaultWindowHeight));
}

// ---- building the state ----

QVariantMap DocumentWindowController::restorableState()
{
    // Each call rebuilds the state from the window, so the copy returned is current and the cached
    // one is replaced.
    updateRestorableState();
    return restorableState_;
}

// Starts from the focus, adds what the loaded window and its panes report, then the sidebar and
// the content states. An unloaded window contributes no toolbar, frame or pane entries. It also
// has a side effect: with a loaded window, each rebuild restarts the window cascade from this
// window's frame.
void DocumentWindowController::updateRestorableState()
{
    QVariantMap state = focusRestorableState();
    if (isWindowLoaded()) {
        platform::Window* window = this->window();
        if (platform::Toolbar* toolbar = window->toolbar()) {
            if (!toolbar->selectedItemIdentifier().isEmpty())
                state.insert(DocumentWindowRestorableStateSelectedToolbarItemKey, toolbar->selectedItemIdentifier());
            // While the window itself is not visible the toolbar is recorded as shown, so its
            // reported visibility counts only in a visible window.
            state.insert(DocumentWindowRestorableStateToolbarVisibleKey, toolbar->isVisible() || !window->isVisible());
        }
        // A maximized or full-screen window saves the frame it returns to, not the one filling the
        // screen. In full screen the frame remembered in frameForNonFullScreenMode_ goes first, if
        // it is not empty.
        QRect frame = window->isFullScreen() || window->isMaximized() ? window->normalGeometry() : window->frame();
        if (window->isFullScreen() && !frameForNonFullScreenMode_.isEmpty())
            frame = frameForNonFullScreenMode_;
        state.insert(DocumentWindowRestorableStateFrameKey, frameValue(frame));
        // The next new window cascades from this one.
        TAWindowCascade::sharedInstance().resetWithStartingFrame(frame);
        if (DocumentSplitViewController* split = splitViewController()) {
            const QVariantMap panes = split->restorablePaneState();
            for (auto it = panes.cbegin(); it != panes.cend(); ++it)
                state.insert(it.key(), *it);
        }
    }
    if (sidebar_)
        state.insert(VLMPerspectiveViewStateSidebarStateKey, sidebar_->restorableWindowState(VLMRestorableStateRequestReasonWindowState));
    else
        state.insert(VLMPerspectiveViewStateSidebarStateKey, QVariantMap{{DocumentWindowRestorableStateActiveTabKey, activePerspectiveIdentifier_}});

    // Only the active perspective's content exists to be asked, so the entries of the others are
    // carried over from the last state, or from the stored default before there is one. With
    // entries for A and B and A active, A is replaced and B kept.
    QVariantMap contents = (restorableState_.isEmpty() ? defaultState() : restorableState_).value(VLMPerspectiveViewStateContentStateKey).toMap();
    if (ContentViewController* content = centerContentViewController())
        contents.insert(activePerspectiveIdentifier_, content->restorableWindowState(VLMRestorableStateRequestReasonWindowState));
    // Drops entries of perspectives that no longer exist and those that are not maps. Since
    // erase() returns the next position, the iterator moves on exactly once in either case.
    for (auto it = contents.begin(); it != contents.end();)
        it = hasPerspectiveWithIdentifier(it.key()) && isMap(*it) ? std::next(it) : contents.erase(it);
    state.insert(VLMPerspectiveViewStateContentStateKey, contents);
    restorableState_ = state;
}

QVariantMap DocumentWindowController::contentStateForTabIdentifier(const QString& identifier) const
{
    // Until the window has a state of its own, the stored default answers. An unknown identifier,
    // or an entry that is not a map, gives an empty map.
    const QVariantMap& state = restorableState_.isEmpty() ? defaultState() : restorableState_;
    const QVariant content = state.value(VLMPerspectiveViewStateContentStateKey).toMap().value(identifier);
    return isMap(content) ? content.toMap() : QVariantMap();
}

void DocumentWindowController::setContentStateForIdentifier(const QVariantMap& contentState, const QString& identifier)
{
    if (identifier.isEmpty())
        return;
    // The whole default state is copied, not just the one entry. Once restorableState_ is filled
    // the default is no longer consulted, so storing this entry alone would lose the other
    // perspectives' states.
    QVariantMap state = restorableState_.isEmpty() ? defaultState() : restorableState_;
    QVariantMap contents = state.value(VLMPerspectiveViewStateContentStateKey).toMap();
    contents.insert(identifier, contentState);
    state.insert(VLMPerspectiveViewStateContentStateKey, contents);
    restorableState_ = state;
    // The pane on screen takes the new state at once, unless suppressContentStateRestore_ holds it
    // back. For another perspective the state is only stored, for contentStateForTabIdentifier()
    // to hand out later.
    if (identifier == activePerspectiveIdentifier_ && !suppressContentStateRestore_)
        if (ContentViewController* content = centerContentViewController())
            content->restoreWindowState(contentState, VLMRestorableStateRequestReasonWindowState);
    viewStateDidChange();
}

void DocumentWindowController::cleanUpInactivePerspectivePersistedStateOverrides()
{
    // The content states of perspectives that are gone (a custom perspective
    // deleted) would otherwise be saved with every window forever.
    if (restorableState_.isEmpty())
        return;
    QVariantMap contents = restorableState_.value(VLMPerspectiveViewStateContentStateKey).toMap();
    bool removed = false;
    for (auto it = contents.begin(); it != contents.end();) {
        if (hasPerspectiveWithIdentifier(it.key())) {
            ++it;
        } else {
            it = contents.erase(it);
            removed = true;
        }
    }
    // The map was a copy, so the erasures count only once it is written back, which is needed only
    // when something was removed.
    if (removed)
        restorableState_.insert(VLMPerspectiveViewStateContentStateKey, contents);
}

// ---- applying a state ----

void DocumentWindowController::restoreState(const QVariantMap& given)
{
    // The given state is filtered against the perspectives the window has now, so everything after
    // this works on checked types.
    const QVariantMap state = validatedState(given, *this);
    ++restoringState_;
    VLIOutlineViewController::performBatchUpdatesForAllControllers([&] {
        // Has to be set before the perspective is switched: a tab that asks
        // contentStateForTabIdentifier() while its content is installed would otherwise get its
        // state from before the restore.
        restorableState_ = state;
        internalRestoreState(state);
    });
    --restoringState_;
    // Comes after restoringState_ is lowered, so the finished restore is reported as one change.
    viewStateDidChange();
}

void DocumentWindowController::internalRestoreState(const QVariantMap& state)
{
    // A state without this entry shows the toolbar.
    if (platform::Toolbar* toolbar = isWindowLoaded() ? window()->toolbar() : nullptr)
        toolbar->setShown(state.value(DocumentWindowRestorableStateToolbarVisibleKey, true).toBool());
    // The perspective, then its content, then the focus.
    QVariantMap sidebarState = state.value(VLMPerspectiveViewStateSidebarStateKey).toMap();
    // A state that names no perspective (or one that was dropped as unknown)
    // leaves the window on the one it shows.
    if (!sidebarState.contains(DocumentWindowRestorableStateActiveTabKey) && !activePerspectiveIdentifier_.isEmpty())
        sidebarState.insert(DocumentWindowRestorableStateActiveTabKey, activePerspectiveIdentifier_);
    const QString active = sidebarState.value(DocumentWindowRestorableStateActiveTabKey).toString();
    // Remembered to tell, after the switch, whether the same pane is still on show. The old
    // content pointer is only compared, never followed, since a switch may have replaced that
    // controller.
    const QString before = activePerspectiveIdentifier_;
    const ContentViewController* contentBefore = centerContentViewController();
    if (sidebar_) {
        // The sidebar shows the tab the state names (Inbox when it names none);
        // the new tab's content takes its state as it is installed.
        sidebar_->restoreWindowState(sidebarState, VLMRestorableStateRequestReasonWindowState);
    } else if (!active.isEmpty()) {
        // With no sidebar the window switches by itself; this does nothing if the perspective is
        // already active.
        switchToPerspectiveWithIdentifier(active, false);
    }
    // The panes: each entry on its own, an absent one at its default (after
    // the perspective, whose sidebar may have nothing to show).
    if (DocumentSplitViewController* split = isWindowLoaded() ? splitViewController() : nullptr) {
        split->restorePaneState(state);
        // A perspective with nothing in its sidebar leaves the room to the content.
        if (!split->hasSidebarContent() && !split->isSidebarCollapsed())
            split->hideSidebar(false, true);
    }
    // A tab that was already showing keeps its pane: it takes the state here.
    if (ContentViewController* content = centerContentViewController(); content && content == contentBefore && before == activePerspectiveIdentifier_) {
        const QVariant contentState = state.value(VLMPerspectiveViewStateContentStateKey).toMap().value(activePerspectiveIdentifier_);
        if (isMap(contentState))
            content->restoreWindowState(contentState.toMap(), VLMRestorableStateRequestReasonWindowState);
    }
    // Last, because the focused objects have to be looked up in the perspective and content set up
    // above.
    internalRestoreFocusFromState(state);
}

// First puts the window into a plain default condition, then applies the stored default state if
// asked to and if there is one. Does nothing without a window.
void DocumentWindowController::loadWindowWithUserDefaultState(bool applyDefaultState)
{
    platform::Window* window = this->window();
    if (!window)
        return;
    // Raised while the defaults go in, so that these steps do not count as changes made by the
    // user; restoreState() below raises it again for itself.
    ++restoringState_;
    // A fresh window: the sidebar at its default width, 944 by 708 at its origin.
    if (DocumentSplitViewController* split = splitViewController())
        split->restorePaneState({{DocumentWindowRestorableStateSidebarWidthKey, DefaultSidebarWidth}});
    window->resize(DefaultWindowWidth, DefaultWindowHeight);
    if (sidebar_) {
        sidebar_->prepareDefaultState();
        sidebar_->restorePersistentState();
    }
    const QVariantMap state = validatedState(defaultState(), *this);
    // Worked out after the resize above, so a state without a usable frame keeps the window's
    // present corner.
    const QRect frame = windowFrameFromStateDictionary(state, window);
    --restoringState_;
    // Here the window keeps its default frame. The empty restore brings up the first tab, but only
    // if the sidebar has none active and no encoded state is expected, since that one will choose
    // the tab itself.
    if (!applyDefaultState || state.isEmpty()) {
        // A window without a state of its own starts on its first perspective (Inbox).
        if (sidebar_ && !sidebar_->activeTab() && (!applyDefaultState || state.isEmpty()) && !expectingEncodedRestorableState_)
            restoreState(QVariantMap{});
        return;
    }
    applyFrame(window, frame);
    restoreState(state);
    // A new window does not sit exactly on the one it takes its state from.
    const QRect cascaded = TAWindowCascade::sharedInstance().nextWindowFrameFromStartingFrame(QRect(window->frame().topLeft(), frame.size()), {});
    // The cascade starts from the corner the window really has after the restore, but with the
    // size from the state, so a size altered during the restore does not carry over.
    applyFrame(window, cascaded);
}

// ---- noticing changes and archiving ----

void DocumentWindowController::viewStateDidChange()
{
    // Changes caused by a restore are not the user's and must not start an archive.
    if (isRestoringWindowState())
        return;
    // Many changes in one turn of the run loop lead to one archive. If archiveDefaultState() is
    // called directly in the meantime it clears the flag, and the queued call then finds nothing
    // to do. The QPointer covers a controller destroyed before its turn comes.
    if (!archiveQueued_) {
        archiveQueued_ = true;
        QPointer<DocumentWindowController> self(this);
        platform::RunLoop::performOnNextTurn([self] {
            if (self && self->archiveQueued_)
                self->archiveDefaultState();
        }, this);
    }
    // Runs for each change, also when an archive is already queued.
    invalidateRestorableState();
}

bool DocumentWindowController::archiveDefaultState()
{
    // Cleared before the state is built, so a change noticed during archiving can queue another
    // pass.
    archiveQueued_ = false;
    bool archived = false;
    // Only a loaded window of the default database writes the user default. For others the result
    // is false, though the title is still synchronized.
    if (isDefaultDocumentWindow() && isWindowLoaded()) {
        VLPreference::preferenceForKey(DocumentWindowRestorableStateUserDefaultKey)->setDictionaryValue(restorableState());
        archived = true;
    }
    synchronizeWindowTitleWithDocumentName();
    return archived;
}

void DocumentWindowController::startObservingKeyPathsAffectingRestorableState()
{
    // Old observations go first, so calling this again does not report a change twice. The
    // observers are tied to the content controller on show now; when another takes its place, this
    // has to be called again.
    stopObservingKeyPathsAffectingRestorableState();
    auto changed = [this](const platform::KeyValueChange&) { viewStateDidChange(); };
    if (ContentViewController* content = centerContentViewController())
        for (const QString& keyPath : content->keyPathsAffectingRestorableWindowState())
            restorableStateObservations_.push_back(content->addObserver(keyPath, 0, changed));
    if (sidebar_)
        for (const QString& keyPath : sidebar_->keyPathsAffectingRestorableWindowState())
            restorableStateObservations_.push_back(sidebar_->addObserver(keyPath, 0, changed));
}

void DocumentWindowController::stopObservingKeyPathsAffectingRestorableState() { restorableStateObservations_.clear(); }

// ---- the platform's window restoration ----

void DocumentWindowController::encodeRestorableState(platform::RestorationCoder& coder) const
{
    DocumentWindowControllerBase::encodeRestorableState(coder);
    // The cast is needed because this method is const while restorableState() rebuilds the cached
    // state.
    coder.encode(DocumentWindowControllerRestorableViewStateKey, const_cast<DocumentWindowController*>(this)->restorableState());
}

void DocumentWindowController::restoreState(const platform::RestorationCoder& coder)
{
    // The awaited state has arrived, so from here on a window without an active tab may start on
    // its first perspective again.
    expectingEncodedRestorableState_ = false;
    DocumentWindowControllerBase::restoreState(coder);
    const QVariant state = coder.decode(DocumentWindowControllerRestorableViewStateKey);
    if (isMap(state)) {
        // Goes through the map version above, so an encoded state gets the same field checks as
        // the stored default.
        restoreState(state.toMap());
        if (isWindowLoaded())
            TAWindowCascade::sharedInstance().resetWithStartingFrame(window()->frame());
    } else if (state.isValid()) {
        // Logged only when something was stored; a coder without the key leaves the window
        // unchanged in silence.
        qCInfo(lcWindowState, "The saved window state is not a dictionary; the window opens as it is.");
    }
    needsWindowTitleUpdate();
}

} // namespace velloc
