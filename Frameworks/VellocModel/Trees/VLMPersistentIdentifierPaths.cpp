/*
 * Turns tree rows into lists of identifiers and finds the rows again from them.
 * VLMPersistentIdentifierForNode names one row, and both directions use it: writing climbs from a
 * row to the root, reading descends from the root by matching names level by level. A path
 * therefore leads back only while every row on it keeps its name and parent.
 */
#include "VellocModel/Trees/VLMPersistentIdentifierPaths.h"

#include "BKDataTypes/BKTreeNode.h"
#include "VellocModel/RowSupport/VLMMarkers.h"
#include "VellocModel/TesselDataObjects/TDOObject.h"

#include <unordered_set>

QString VLMPersistentIdentifierForNode(const BKTreeNode* node)
{
    if (!node || node->isRootNode())
        return {};
    platform::KeyValueObservable* object = node->transitivelyRepresentedObject();
    if (auto* model = dynamic_cast<TDOObject*>(object))
        return model->persistentIdentifier();
    if (dynamic_cast<VLMInboxMarker*>(object))
        return VLMPersistentIdentifierPathInboxMarker;
    if (dynamic_cast<VLMNoTagsMarker*>(object))
        return VLMPersistentIdentifierPathNoTagsMarker;
    if (auto* group = dynamic_cast<VLMCollationMarker*>(object))
        return VLMPersistentIdentifierPathGroupPrefix + group->persistentIdentifier();
    return {};
}

QVariantList VLMPersistentIdentifierPathsForNodes(const std::vector<BKTreeNode*>& nodes)
{
    // Rows without a path add nothing, so the result may be shorter than nodes and does not line
    // up with it by index.
    QVariantList paths;
    for (const BKTreeNode* node : nodes) {
        if (!node || node->isRootNode() || !node->inTree())
            continue;
        QStringList path;
        bool complete = true;
        for (const BKTreeNode* up = node; up && !up->isRootNode(); up = up->parentNode()) {
            QString identifier = VLMPersistentIdentifierForNode(up);
            if (identifier.isEmpty()) {
                complete = false; // a row we cannot name: the path could not lead back
                break;
            }
            path.prepend(identifier);
        }
        if (complete && !path.isEmpty())
            paths.push_back(path);
    }
    return paths;
}

std::vector<BKTreeNode*> VLMNodesRepresentingPersistentIdentifierPaths(BKTreeNode* rootNode, const QVariantList& paths)
{
    std::vector<BKTreeNode*> found;
    if (!rootNode)
        return found;
    std::unordered_set<BKTreeNode*> seen;
    for (const QVariant& entry : paths) {
        const QStringList path = entry.toStringList();
        if (path.isEmpty())
            continue;
        BKTreeNode* node = rootNode;
        for (const QString& identifier : path) {
            // The first child with the name wins at each level, and next stays null when none
            // matches. For a group and a project, the group row is matched first and the project
            // is sought only among its children.
            BKTreeNode* next = nullptr;
            for (BKTreeNode* child : node->childNodes()) { // made here when the level has none yet
                if (VLMPersistentIdentifierForNode(child) == identifier) {
                    next = child;
                    break;
                }
            }
            node = next;
            if (!node)
                break;
        }
        // Two equal paths reach the same node, which is then returned once.
        if (node && seen.insert(node).second)
            found.push_back(node);
    }
    return found;
}
