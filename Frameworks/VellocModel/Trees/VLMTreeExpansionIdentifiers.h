#pragma once
// Rows remembered by identifier for their expansion: an outline records which
// rows the person expanded, collapsed, or opened the note of, by the
// identifiers of the rows, so the record outlives the nodes (reloads,
// filtering, a tree made anew, a later session).
//
// A row's expansion identifier is its persistent identifier
// (VLMPersistentIdentifierForNode: the model object's, or a marker's "@…"
// identifier); the root and rows of other objects have none and are never
// recorded. An object shown under several parents (an action under several
// tags) is one identifier: its rows expand together.
//
// VLMTreeExpansionIdentifiers is what a tree controller asks when it decides
// whether a row shows its children (VLMTreeController::
// treeExpansionIdentifiersShouldExpandChildNodesForNode); the outline
// controller answers it from its record. VLMTreeExpansionIdentifierSets is
// such a record as plain sets, with its restorable-state form.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class BKTreeNode;

// The identifier of a row; empty for the root and rows that have none.
QString VLMExpansionIdentifierForNode(const BKTreeNode* node);

class VLMTreeExpansionIdentifiers {
public:
    virtual ~VLMTreeExpansionIdentifiers() = default;

    // By default VLMExpansionIdentifierForNode.
    virtual QString expansionIdentifierForNode(const BKTreeNode* node) const;
    // Whether the rows of the identifier were expanded, or collapsed, by the
    // person. An identifier is in at most one of the two.
    virtual bool containsExpandedNodeIdentifier(const QString& identifier) const = 0;
    virtual bool containsCollapsedNodeIdentifier(const QString& identifier) const = 0;
    virtual QSet<QString> expandedNodeIdentifiers() const = 0;
    virtual QSet<QString> collapsedNodeIdentifiers() const = 0;
    // Whether either set may hold an identifier; when not, no row's
    // identifier is made only to be looked up (by default: it may).
    virtual bool mayContainNodeIdentifiers() const { return true; }
    // The rows whose note the person opened, when the provider keeps them
    // (none by default).
    virtual QSet<QString> expandedNoteNodeIdentifiers() const { return {}; }
    // A count that moves whenever the shown rows, their expansion or the
    // record may have changed, for a provider that keeps one (none by
    // default): an equal count promises the rows and the record are as they
    // were, so what was worked out from them still holds.
    virtual std::optional<quint64> expansionStateGeneration() const { return std::nullopt; }
};

class VLMTreeExpansionIdentifierSets : public VLMTreeExpansionIdentifiers {
public:
    VLMTreeExpansionIdentifierSets() = default;
    // An identifier in both the expanded and the collapsed set counts as expanded.
    VLMTreeExpansionIdentifierSets(QSet<QString> expanded, QSet<QString> collapsed, QSet<QString> expandedNotes);

    bool containsExpandedNodeIdentifier(const QString& identifier) const override { return expanded_.contains(identifier); }
    bool containsCollapsedNodeIdentifier(const QString& identifier) const override { return collapsed_.contains(identifier); }
    QSet<QString> expandedNodeIdentifiers() const override { return expanded_; }
    QSet<QString> collapsedNodeIdentifiers() const override { return collapsed_; }
    bool mayContainNodeIdentifiers() const override { return !expanded_.isEmpty() || !collapsed_.isEmpty(); }
    QSet<QString> expandedNoteNodeIdentifiers() const override { return expandedNotes_; }
    bool containsExpandedNoteNodeIdentifier(const QString& identifier) const { return expandedNotes_.contains(identifier); }

    // Expanding puts the identifier in the expanded set and takes it out of
    // the collapsed one; collapsing does the reverse. Empty identifiers are ignored.
    void noteNodeIdentifierExpanded(const QString& identifier, bool expanded);
    // Neither expanded nor collapsed: the row takes the tree's default again.
    void forgetNodeIdentifier(const QString& identifier);
    void noteNodeNoteIdentifierExpanded(const QString& identifier, bool expanded);

    // The restorable-state form: the three sets under
    // VLMPerspectiveStateExpandedNodesKey, …CollapsedNodesKey and
    // …ExpandedNoteNodesKey, each a list of strings sorted ascending, so the
    // same record always saves the same way.
    void addToRestorableState(QVariantMap& state) const;
    // Back from that form. A missing key is an empty set; a value that is not
    // a list of strings makes the whole record unreadable (none).
    static std::optional<VLMTreeExpansionIdentifierSets> fromRestorableState(const QVariantMap& state);

    bool operator==(const VLMTreeExpansionIdentifierSets& other) const;

private:
    QSet<QString> expanded_;
    QSet<QString> collapsed_;
    QSet<QString> expandedNotes_;
};
