/*
 * Fits the general content cell to group headers, folders and tags by supplying fonts, titles,
 * placeholders and greying. The folder and tag cells add key paths to those the base class
 * observes; a change in one of them marks the contents as needing an update, and
 * updateCellContents then works out the title colour anew from the object's present state. Both
 * use the same hidden test and the same half transparent colour, while the tag cell also looks at
 * the status.
 */
#include "App/ContentTableView/VLIHeaderTableCellViews.h"

#include "App/Theme/VLIFontRegistry.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/RowSupport/VLMMarkers.h"

namespace velloc {

namespace {

// Starts from the cell's palette on each call, so a row that is no longer greyed gets its full
// colour back and greying twice does not fade it further.
QColor titleColor(const QWidget* cell, bool greyed)
{
    QColor color = cell->palette().color(QPalette::Text);
    if (greyed)
        color.setAlphaF(0.5);
    return color;
}

// Reads the values by key, so folders and tags can share the test. No object counts as not hidden.
bool hiddenOrEffectivelyHidden(platform::KeyValueObservable* object)
{
    if (!object)
        return false;
    const QVariant hidden = object->valueForKey(VLMActiveObjectEffectiveHidden);
    const QVariant dateHidden = object->valueForKey(VLMActiveObjectEffectiveDateHidden);
    // The flag or the date is enough on its own. For the date, what counts is that a valid one is
    // present; it is not compared with the current time.
    return (hidden.isValid() && hidden.toBool()) || (dateHidden.isValid() && !dateHidden.isNull() && dateHidden.toDateTime().isValid());
}

} // namespace

// ---- group headers ----

QFont VLIMarkerTableCellView::titleFontForObject(platform::KeyValueObservable*) const
{
    return VLIFontRegistry::sharedFontRegistry()->collationGroupTitleFont();
}

// ---- folders ----

bool VLIFolderTableCellView::isRepresentedObjectLegal(platform::KeyValueObservable* object) const
{
    // A null object fails the cast and is therefore not legal either.
    return dynamic_cast<VLMFolder*>(object) != nullptr;
}

QString VLIFolderTableCellView::titleForObject(platform::KeyValueObservable* object) const
{
    return object ? object->valueForKey(VLMNamedObjectName).toString() : QString();
}

QFont VLIFolderTableCellView::titleFontForObject(platform::KeyValueObservable*) const
{
    return VLIFontRegistry::sharedFontRegistry()->folderTitleFont();
}

QString VLIFolderTableCellView::titlePlaceholderForObject(platform::KeyValueObservable*) const
{
    return VLMFolder::displayStringForEmptyName();
}

QSet<QString> VLIFolderTableCellView::representedObjectKeyPathsObserved() const
{
    // Extends the base set instead of replacing it, since the base class still has to hear about
    // the keys it observes itself.
    QSet<QString> keys = VLIContentTableCellView::representedObjectKeyPathsObserved();
    keys.unite({VLMNamedObjectHierarchicalName, VLMActiveObjectEffectiveHidden, VLMActiveObjectEffectiveDateHidden});
    return keys;
}

void VLIFolderTableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    if (keyPath == VLMNamedObjectHierarchicalName || keyPath == VLMActiveObjectEffectiveHidden
        || keyPath == VLMActiveObjectEffectiveDateHidden)
        setNeedsUpdateCellContents(true);
    // The base gets every key path, including the ones handled above.
    VLIContentTableCellView::representedObjectChangedValueForKeyPath(keyPath);
}

bool VLIFolderTableCellView::isUnavailable(platform::KeyValueObservable* object)
{
    return hiddenOrEffectivelyHidden(object);
}

void VLIFolderTableCellView::updateCellContents()
{
    // The base fills the cell first; the colour comes after it so that the base update cannot
    // replace it.
    VLIContentTableCellView::updateCellContents();
    // A deleted object is treated as none, so its values are not read and the title keeps the
    // plain colour.
    platform::KeyValueObservable* object = representsDeletedObject() ? nullptr : representedObject();
    titleField()->setTextColor(titleColor(this, isUnavailable(object)));
}

// ---- tags ----

bool VLITagTableCellView::isNoTagsMarker(const platform::KeyValueObservable* object)
{
    return dynamic_cast<const VLMNoTagsMarker*>(object) != nullptr;
}

bool VLITagTableCellView::isRepresentedObjectLegal(platform::KeyValueObservable* object) const
{
    return dynamic_cast<VLMContext*>(object) || isNoTagsMarker(object);
}

QString VLITagTableCellView::titleForObject(platform::KeyValueObservable* object) const
{
    if (!object)
        return {};
    const QVariant name = object->valueForKey(VLMNamedObjectName);
    // Only an object that has no name value falls back to the base title. A name that is present
    // but empty is returned as it is.
    return name.isValid() ? name.toString() : VLIContentTableCellView::titleForObject(object);
}

QFont VLITagTableCellView::titleFontForObject(platform::KeyValueObservable*) const
{
    return VLIFontRegistry::sharedFontRegistry()->tagTitleFont();
}

QString VLITagTableCellView::titlePlaceholderForObject(platform::KeyValueObservable*) const
{
    return VLMContext::displayStringForEmptyName();
}

QSet<QString> VLITagTableCellView::representedObjectKeyPathsObserved() const
{
    QSet<QString> keys = VLIContentTableCellView::representedObjectKeyPathsObserved();
    // The status is observed here, unlike for folders, because a tag that is not active is greyed
    // even when it is not hidden.
    keys.unite({VLMStatusKey, VLMActiveObjectEffectiveHidden});
    return keys;
}

void VLITagTableCellView::representedObjectChangedValueForKeyPath(const QString& keyPath)
{
    if (keyPath == VLMStatusKey || keyPath == VLMActiveObjectEffectiveHidden)
        setNeedsUpdateCellContents(true);
    VLIContentTableCellView::representedObjectChangedValueForKeyPath(keyPath);
}

bool VLITagTableCellView::isGreyed(platform::KeyValueObservable* object)
{
    auto* tag = dynamic_cast<VLMContext*>(object);
    // The no-tags marker is not a VLMContext, so it leaves here together with null; a deleted tag
    // leaves before its values are read.
    if (!tag || tag->hasBeenDeletedOrInvalidated())
        return false;
    return hiddenOrEffectivelyHidden(object) || tag->status() != VLMStatusActive;
}

void VLITagTableCellView::updateCellContents()
{
    VLIContentTableCellView::updateCellContents();
    platform::KeyValueObservable* object = representsDeletedObject() ? nullptr : representedObject();
    // Colour and read-only flag are written on each update, in both directions, so a cell that
    // showed the marker or a greyed tag does not carry that over to its next object.
    titleField()->setTextColor(titleColor(this, isGreyed(object)));
    // The marker's name is not the person's to change.
    titleField()->setReadOnly(isNoTagsMarker(object));
}

} // namespace velloc
