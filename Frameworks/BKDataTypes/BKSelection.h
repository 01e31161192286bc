#pragma once
// A captured editing state of an outline: the node, the column slot the
// person is in (whatever value the outline keeps for a column: its
// identifier, or a pointer to its column object) and the text range selected
// in it. The node is kept alive by the selection; the selection applies only
// while the node is still in its tree.

#include <QMetaType>
#include <QVariant>
#include <memory>

class BKTreeNode;

struct BKTextRange {
    static constexpr qsizetype NotFound = -1;
    qsizetype location = NotFound;
    qsizetype length = 0;
    bool isNotFound() const { return location == NotFound; }
    bool operator==(const BKTextRange&) const = default;
};

class BKSelection {
public:
    BKSelection() = default;
    explicit BKSelection(BKTreeNode* node, QVariant column = {}, BKTextRange textRange = {});

    BKTreeNode* node() const { return node_.get(); }
    const QVariant& column() const { return column_; }
    BKTextRange textRange() const { return textRange_; }
    // The node is still in its tree.
    bool isValid() const;

    // Whether the column slot is empty or holds a value of `columnType`: a
    // selection captured in an outline with another kind of column does not
    // apply here.
    bool validateClassOfColumn(QMetaType columnType) const;
    template <typename Column>
    bool validateClassOfColumn() const
    {
        return validateClassOfColumn(QMetaType::fromType<Column>());
    }

private:
    std::shared_ptr<BKTreeNode> node_;
    QVariant column_;
    BKTextRange textRange_;
};
