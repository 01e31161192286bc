#pragma once
// A drag of tree nodes: drop code anywhere in the application recognises one
// by its source (platform::DraggingInfo::draggingSource) being a
// VLIDraggingSource, and takes the nodes from it rather than from the drag's
// data. Nodes that left their tree since the drag began are never answered.

#include <vector>

class BKTreeNode;
class QObject;

namespace velloc {

class VLIDraggingSource {
public:
    virtual ~VLIDraggingSource() = default;
    // The dragged nodes, in row order.
    virtual std::vector<BKTreeNode*> draggingNodes() const = 0;
    // Those of them none of whose ancestors is dragged too.
    virtual std::vector<BKTreeNode*> topDraggingNodes() const = 0;

    // The source as a VLIDraggingSource, or none.
    static VLIDraggingSource* fromObject(QObject* source);
};

} // namespace velloc
