#pragma once
// Rows named by the persistent identifiers of their objects, so a window's
// selection and expanded rows can be stored as a property list and found
// again in a later session (or after the tree was remade).
//
// A row's path is one identifier per row from the top level down to it:
// a model object's persistentIdentifier (a project by either object: its
// information and root action share one), and for rows with no model object
// a marker identifier that starts with "@", which no persistent identifier
// does: "@inbox" (the inbox marker), "@no-tags" (the no-tags marker) and
// "@group:" + the group's persistent identifier for a collated list's group
// row ("@group:None" for the items in no group). A row of any other object
// has no path and is left out.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

class BKTreeNode;

inline const QString VLMPersistentIdentifierPathInboxMarker = QStringLiteral("@inbox");
inline const QString VLMPersistentIdentifierPathNoTagsMarker = QStringLiteral("@no-tags");
inline const QString VLMPersistentIdentifierPathGroupPrefix = QStringLiteral("@group:");

// The identifier of one row (empty when it has none: the root, other objects).
QString VLMPersistentIdentifierForNode(const BKTreeNode* node);

// One QStringList per node that has a path (rows in the tree, every row above
// them named), in the order given.
QVariantList VLMPersistentIdentifierPathsForNodes(const std::vector<BKTreeNode*>& nodes);

// The nodes under `rootNode` the paths name (each entry a QStringList or a
// list of strings, as a property list reads back), each once, in the order of
// the paths. Children are made on the way as the tree makes them (hidden
// rows included only when their parents' filter shows them); a path that
// does not lead to a row now (its object deleted, moved, or filtered out) is
// skipped.
std::vector<BKTreeNode*> VLMNodesRepresentingPersistentIdentifierPaths(BKTreeNode* rootNode, const QVariantList& paths);
