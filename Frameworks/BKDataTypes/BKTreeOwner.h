#pragma once
// Whatever owns a tree controller (the view controller of an outline, a
// sheet) derives from BKTreeOwner, so that code handed only a node or its
// controller can reach the owner (BKTreeController::treeOwner) and find out
// what it is with dynamic_cast. The tree never calls it.

class BKTreeOwner {
public:
    virtual ~BKTreeOwner() = default;
};
