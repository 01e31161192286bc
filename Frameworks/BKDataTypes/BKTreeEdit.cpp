/*
 * Maps editing commands to selector strings and back through one table, so the two directions
 * agree. Both lookups scan it from the top and compare exactly, colon included; an edit without an
 * entry gives an empty string, an unknown selector nullopt.
 */
#include "BKDataTypes/BKTreeEdit.h"

namespace {
struct SelectorEntry {
    BKTreeEdit edit;
    const char* selector;
};
// Move and Paste have no entry, so no selector leads to them; a new command needs its row here.
constexpr SelectorEntry selectors[] = {
    {BKTreeEdit::AddItem, "addItem:"},
    {BKTreeEdit::AddItemAbove, "addItemAbove:"},
    {BKTreeEdit::AddItemAndIndent, "addItemAndIndent:"},
    {BKTreeEdit::AddItemAndOutdent, "addItemAndOutdent:"},
    {BKTreeEdit::AddEmptyGroup, "addEmptyGroup:"},
    {BKTreeEdit::Group, "group:"},
    {BKTreeEdit::Ungroup, "ungroup:"},
    {BKTreeEdit::Indent, "indent:"},
    {BKTreeEdit::Outdent, "outdent:"},
    {BKTreeEdit::ReorganizeLeft, "reorganizeLeft:"},
    {BKTreeEdit::ReorganizeUp, "reorganizeUp:"},
    {BKTreeEdit::ReorganizeDown, "reorganizeDown:"},
    {BKTreeEdit::DeleteForward, "deleteForward:"},
    {BKTreeEdit::DeleteBackward, "deleteBackward:"},
};
} // namespace

QString BKTreeEditSelector(BKTreeEdit edit)
{
    for (const SelectorEntry& entry : selectors)
        if (entry.edit == edit)
            return QString::fromLatin1(entry.selector);
    return {};
}

std::optional<BKTreeEdit> BKTreeEditForSelector(const QString& selector)
{
    for (const SelectorEntry& entry : selectors)
        if (selector == QLatin1String(entry.selector))
            return entry.edit;
    return std::nullopt;
}
