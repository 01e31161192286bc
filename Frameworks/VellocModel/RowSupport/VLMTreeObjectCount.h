#pragma once
// Counts the distinct model objects of a list of rows by kind, and says the
// result in words for a status line ("3 actions", "1 project, 2 actions").
// A project counts once, whether given by its information or its root action.

#include <QSet>
#include <QString>
#include <vector>

class TDOObject;

class VLMTreeObjectCount {
public:
    // Each object counts once, by identity; none and deleted objects are skipped.
    void addObject(const TDOObject* object);
    void addObjects(const std::vector<TDOObject*>& objects);

    int actionCount() const { return actions_; }
    int projectCount() const { return projects_; }
    int folderCount() const { return folders_; }
    int tagCount() const { return tags_; }
    int otherCount() const { return others_; }
    int totalCount() const { return actions_ + projects_ + folders_ + tags_ + others_; }

    // Projects, then actions, then everything else as items: "2 projects,
    // 5 actions, 1 item"; "No items" when empty.
    QString friendlyItemsActionsAndProjectsDescription() const;
    // What a selection holds: "1 folder selected", "3 tags selected", or
    // "4 items selected" when of several kinds; empty when nothing is.
    QString friendlySelectedDescription() const;

private:
    QSet<const TDOObject*> seen_;
    int actions_ = 0;
    int projects_ = 0;
    int folders_ = 0;
    int tags_ = 0;
    int others_ = 0;
};
