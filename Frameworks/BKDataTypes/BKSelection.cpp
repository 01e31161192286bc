/*
 * Captures a node, column and text range, and tells whether they still apply.
 */
#include "BKDataTypes/BKSelection.h"

#include "BKDataTypes/BKTreeNode.h"

#include <utility>

// shared_from_this needs a node that a shared_ptr already owns.
BKSelection::BKSelection(BKTreeNode* node, QVariant column, BKTextRange textRange)
    : node_(node ? node->shared_from_this() : nullptr), column_(std::move(column)), textRange_(textRange)
{
}

bool BKSelection::isValid() const
{
    return node_ && node_->inTree();
}

bool BKSelection::validateClassOfColumn(QMetaType columnType) const
{
    // The type must match exactly; an empty slot passes.
    return !column_.isValid() || column_.metaType() == columnType;
}
