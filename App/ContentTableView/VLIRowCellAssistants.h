#pragma once
// What the action rows and the project rows of both layouts (the line of
// fields and the columns) share, kept out of their class trees: the keys an
// action row watches, its title's font, placeholder and strike, and its
// status circle; a project row's placeholder and font.
//
// Main thread only.

#include "App/ContentTableView/VLIStatusCircleButton.h"
#include "App/ContentTableView/VLITextField.h"

#include <QFont>
#include <QSet>
#include <QString>

class BKTreeNode;
class VLMTask;

namespace platform {
class KeyValueObservable;
}

namespace velloc {

class VLIActionTableCellViewAssistant {
public:
    // The keys whose change refreshes an action row.
    static const QSet<QString>& representedObjectKeyPathsObserved();
    // Whether a change of the key reshapes the row (its children).
    static bool keyPathInvalidatesHeight(const QString& keyPath);
    // The object when it is a live action, else none.
    static VLMTask* taskForRepresentedObject(platform::KeyValueObservable* object);
    static QFont titleFontForTask(const VLMTask* task);
    // The inbox's placeholder for inbox items, the action's for the others.
    static QString titlePlaceholderForTask(const VLMTask* task);
    // The circle shows the task's state; its accessible name is the title.
    static void updateStatusCircle(VLIStatusCircleButton* circle, VLMTask* task, BKTreeNode* node, const VLITextField* title);
    // Struck through when completed, dropped, or so by inheritance.
    static bool titleIsStruckThrough(const VLMTask* task);
};

class VLIProjectTableCellViewAssistant {
public:
    // A live project's own action, else none.
    static VLMTask* taskForRepresentedObject(platform::KeyValueObservable* object);
    static QFont titleFont();
    static QString titlePlaceholder();
};

} // namespace velloc
