/*
 * Keeps three sets of row identifiers, for expanded rows, collapsed rows and rows with an open
 * note, and carries them to and from a restorable state. The constructor and
 * noteNodeIdentifierExpanded hold the same two rules: the expanded and collapsed sets share no
 * identifier, and an empty one is not stored. Reading a state goes through that constructor, so a
 * saved record that breaks the rules is put right on the way in.
 */
#include "VellocModel/Trees/VLMTreeExpansionIdentifiers.h"

#include "VellocModel/Trees/VLMPersistentIdentifierPaths.h"
#include "VellocModel/Trees/VLMStateRestoringObject.h"

#include <algorithm>

namespace {

// A QSet has no fixed order, and Qt may seed its hash differently in each run, so the list is
// sorted before it is saved.
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    std::sort(list.begin(), list.end());
    return list;
}

// Taking the set by value lets the constructor move its argument in and get it back without a
// copy.
QSet<QString> withoutEmpty(QSet<QString> set)
{
    set.remove(QString());
    return set;
}

} // namespace

QString VLMExpansionIdentifierForNode(const BKTreeNode* node)
{
    return VLMPersistentIdentifierForNode(node);
}

QString VLMTreeExpansionIdentifiers::expansionIdentifierForNode(const BKTreeNode* node) const
{
    return VLMExpansionIdentifierForNode(node);
}

VLMTreeExpansionIdentifierSets::VLMTreeExpansionIdentifierSets(QSet<QString> expanded, QSet<QString> collapsed,
                                                               QSet<QString> expandedNotes)
    : expanded_(withoutEmpty(std::move(expanded))),
      collapsed_(withoutEmpty(std::move(collapsed))),
      expandedNotes_(withoutEmpty(std::move(expandedNotes)))
{
    // Runs once both sets are filled: with expanded {a, b} and collapsed {b, c}, collapsed becomes
    // {c}.
    collapsed_.subtract(expanded_);
}

void VLMTreeExpansionIdentifierSets::noteNodeIdentifierExpanded(const QString& identifier, bool expanded)
{
    if (identifier.isEmpty())
        return;
    (expanded ? expanded_ : collapsed_).insert(identifier);
    (expanded ? collapsed_ : expanded_).remove(identifier);
}

void VLMTreeExpansionIdentifierSets::forgetNodeIdentifier(const QString& identifier)
{
    // An identifier in neither set changes nothing. An open note is kept, since expandedNotes_ is
    // not touched.
    expanded_.remove(identifier);
    collapsed_.remove(identifier);
}

void VLMTreeExpansionIdentifierSets::noteNodeNoteIdentifierExpanded(const QString& identifier, bool expanded)
{
    if (identifier.isEmpty())
        return;
    if (expanded)
        expandedNotes_.insert(identifier);
    else
        expandedNotes_.remove(identifier);
}

void VLMTreeExpansionIdentifierSets::addToRestorableState(QVariantMap& state) const
{
    state.insert(VLMPerspectiveStateExpandedNodesKey, sorted(expanded_));
    state.insert(VLMPerspectiveStateCollapsedNodesKey, sorted(collapsed_));
    state.insert(VLMPerspectiveStateExpandedNoteNodesKey, sorted(expandedNotes_));
}

std::optional<VLMTreeExpansionIdentifierSets> VLMTreeExpansionIdentifierSets::fromRestorableState(const QVariantMap& state)
{
    const std::optional<QStringList> expanded = VLMRestorableStateStringList(state, VLMPerspectiveStateExpandedNodesKey);
    const std::optional<QStringList> collapsed = VLMRestorableStateStringList(state, VLMPerspectiveStateCollapsedNodesKey);
    const std::optional<QStringList> notes = VLMRestorableStateStringList(state, VLMPerspectiveStateExpandedNoteNodesKey);
    if (!expanded || !collapsed || !notes)
        return std::nullopt;
    return VLMTreeExpansionIdentifierSets(QSet<QString>(expanded->begin(), expanded->end()),
                                          QSet<QString>(collapsed->begin(), collapsed->end()),
                                          QSet<QString>(notes->begin(), notes->end()));
}

bool VLMTreeExpansionIdentifierSets::operator==(const VLMTreeExpansionIdentifierSets& other) const
{
    return expanded_ == other.expanded_ && collapsed_ == other.collapsed_ && expandedNotes_ == other.expandedNotes_;
}
