/*
 * Collects a load's search records and text blocks until take() hands both over, leaving nothing
 * behind. Edits meanwhile only add the object to a set, and take() corrects the records in one
 * pass.
 */
#include "VellocModel/Store/VLMLoadedSearchText.h"

#include "Platform/NotificationCenter.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/TesselDataObjects/TDONotifications.h"

VLMLoadedSearchText::VLMLoadedSearchText(VLMEditingContext* context, size_t objects)
    : context_(context), records_(objects)
{
    context->addObjectValueChangeHandler(this);
    reset_ = platform::NotificationCenter::defaultCenter().addObserver(
        TDOEditingContextDidResetNotification, context, [this](const platform::Notification&) {
            // The objects are gone from the context: nothing here names one any more.
            take();
        });
}

// Uses the context, which must therefore outlive this object.
VLMLoadedSearchText::~VLMLoadedSearchText() { context_->removeObjectValueChangeHandler(this); }

void VLMLoadedSearchText::keepBlocks(std::vector<QString::DataPointer>&& blocks)
{
    blocks_.reserve(blocks_.size() + blocks.size());
    // Moving a DataPointer leaves its characters in place, so addresses held by records stay good.
    for (QString::DataPointer& block : blocks)
        blocks_.push_back(std::move(block));
    blocks.clear();
}

VLMLoadedSearchText::Taken VLMLoadedSearchText::take()
{
    Taken taken{std::move(records_), std::move(blocks_)};
    records_.clear();
    blocks_.clear();
    if (!changed_.isEmpty()) {
        // Both fields lose their valid bit even if only one changed: flags 0x17 become 0x14,
        // keeping the form bits.
        for (VLMSearchTextRecord& record : taken.records)
            if (changed_.contains(record.object))
                record.flags &= quint8(~(VLMSearchTextRecord::validBit(0) | VLMSearchTextRecord::validBit(1)));
        changed_.clear();
    }
    return taken;
}

// Once take() has emptied the records, edits are no longer collected.
void VLMLoadedSearchText::noteObject(TDOObject* object, const QString& key, const QVariant&, const QVariant&)
{
    // Stored names and notes only; every derived change comes here too.
    if (key.size() != 4 || records_.empty() || (key != VLMNamedObjectName && key != VLMNamedObjectNote))
        return;
    changed_.insert(object);
}
