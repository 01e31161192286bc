// What every model object shares: stored times and the editing context it lives in.
#include "VellocModel/Objects/VLMObject.h"
#include "VellocModel/EditingContext/VLMEditingContext.h"

VLMTime VLMTimeFromDate(const QDateTime& date)
{
    return date.isValid() ? date.toMSecsSinceEpoch() : VLMNoTime;
}

QDateTime VLMDateFromTime(VLMTime time)
{
    return time == VLMNoTime ? QDateTime() : QDateTime::fromMSecsSinceEpoch(time, Qt::UTC);
}

VLMEditingContext* VLMObject::vlmEditingContext() const
{
    return static_cast<VLMEditingContext*>(editingContext());
}

VLMTime VLMObject::timeValue(int index) const
{
    const QVariant& v = storedValue(index);
    return v.isValid() ? v.toDateTime().toMSecsSinceEpoch() : VLMNoTime;
}

bool VLMObject::canMoveToContainer(const TDOObject*, const QString&) const { return false; }

// ---- the name and note as search reads them ----

namespace {
bool isASCIIText(const QString& text)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    char16_t high = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        high |= in[i];
    return high < 0x80;
}
int foldField(int index) { return index == VLMNamedObject::NameIndex ? 0 : 1; }
} // namespace

void VLMNamedObject::setFoldedText(int field, QString text) const
{
    if (!folded_)
        folded_ = std::make_unique<QString[]>(2);
    folded_[field] = std::move(text);
    setFoldState(field, FoldHeld);
}

VLMNamedObject::FoldedSearchText VLMNamedObject::foldedSearchText(int index) const
{
    const int field = foldField(index);
    QString text = stringValue(index);
    switch (foldState(field)) {
    case FoldASCII: return {std::move(text), true};
    case FoldHeld: return {folded_[field], false};
    case FoldUnknown: break;
    }
    if (isASCIIText(text)) {
        setFoldState(field, FoldASCII);
        return {std::move(text), true};
    }
    QString folded = VLMFoldedForSearch(text);
    // Text that is its own folding (already lower-case, no marks) is held once.
    setFoldedText(field, folded == text ? text : folded);
    return {folded_[field], false};
}

void VLMNamedObject::setLoadedFoldedSearchText(int index, bool ascii, QString folded)
{
    const int field = foldField(index);
    if (ascii)
        setFoldState(field, FoldASCII);
    else
        setFoldedText(field, std::move(folded));
}

void VLMNamedObject::storedValueDidChange(int index, const QVariant& value)
{
    if (index != NameIndex && index != NoteIndex)
        return;
    const int field = foldField(index);
    setFoldState(field, FoldUnknown);
    if (folded_)
        folded_[field] = QString();
    // An edit folds its text now; a load leaves it to the first search (or to the cache, which brings it).
    auto* context = static_cast<VLMEditingContext*>(editingContext());
    if (context && !context->isLoading() && value.isValid())
        foldedSearchText(index);
}
