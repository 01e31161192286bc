#pragma once
// The model's tree controllers: a BKTreeController over the database of one
// editing context. It follows the context's objects-did-change notification
// and hands each changed object to the tree (noteObjectsChanged: the levels
// that hold it and the level of its model parent), so an edit of one action
// arranges only the levels it can change. The structural edits the tree asks
// for are made on the actions (created, moved among the shown children with
// TDOObject::moveObjects, deleted), each one undo group named after the edit,
// with the context's pending changes processed at its end so the tree hears
// them before the edit returns.
//
// Subclasses say what the rows are (modelChildrenOfNode, the filter) and,
// for trees whose rows are actions, where new actions go (containerForNode).
// Main thread only.

#include "BKDataTypes/BKTreeController.h"
#include "BKDataTypes/BKTreeOwner.h"

#include "Platform/KeyValueObserving.h"
#include "VellocModel/OutlineOrder/VLMContainerDescription.h"
#include "VellocModel/Pasteboard/VLMPasteboardItems.h"
#include "VellocModel/Trees/VLMStateRestoringObject.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class TDOObject;
class VLMEditingContext;
class VLMFolder;
class VLMProjectInfo;
class VLMTask;
class VLMTreeExpansionIdentifiers;
class VLMSortingOption;
class VLMXMLDataStore;

// The saved settings of a view a tree shows (a perspective's), as far as the
// trees read them: the value under one of the keys below, invalid when unset.
// The trees read them once, when made; later changes come through their setters.
class VLMTreeSettings {
public:
    virtual ~VLMTreeSettings() = default;
    virtual QVariant treeSettingForKey(const QString& key) const = 0;
};

inline const QString VLMTreeSettingActionFilterKey = QStringLiteral("actionFilter");        // VLMActionFilter… values
inline const QString VLMTreeSettingSidebarFilterKey = QStringLiteral("sidebarFilter");      // projects' or tags' sidebar filter
inline const QString VLMTreeSettingShowsInboxMarkerKey = QStringLiteral("showsInboxMarker"); // bool

class VLMTreeController : public BKTreeController, public VLMStateRestoringObject {
public:
    VLMTreeController(VLMEditingContext* editingContext, VLMXMLDataStore* localDataStore, BKTreeOwner* treeOwner,
                      const VLMTreeSettings* settings = nullptr);
    ~VLMTreeController() override;

    VLMEditingContext* editingContext() const { return context_; }
    // The store the context belongs to; none for a context of its own (tests, scratch).
    VLMXMLDataStore* localDataStore() const { return store_; }
    const VLMTreeSettings* settings() const { return settings_; }

    // Each one undo step named after the command. Flag: all flagged when any
    // is not, else all unflagged. Completion: the remaining ones complete when
    // any remains, else every one is marked incomplete. Projects are changed
    // through their root actions. False (nothing changed) without actions.
    bool toggleFlagState(const std::vector<VLMTask*>& actions);
    bool toggleCompletionState(const std::vector<VLMTask*>& actions);

    // The actions of the nodes' rows (a project row gives its root action), each once, in order.
    static std::vector<VLMTask*> tasksForNodes(const std::vector<BKTreeNode*>& nodes);
    // The same without projects' root actions.
    static std::vector<VLMTask*> tasksForNodesFilteringProjectTasks(const std::vector<BKTreeNode*>& nodes);
    // The projects of the nodes' rows (by either object), each once, in order.
    static std::vector<VLMProjectInfo*> projectsForNodes(const std::vector<BKTreeNode*>& nodes);

    // Selects the rows of the objects (making the nodes along their paths)
    // and reveals them. Answers the nodes selected; objects the tree does not
    // show are left out.
    std::vector<BKTreeNode*> selectAndRevealItems(const std::vector<platform::KeyValueObservable*>& objects);

    // The model's object for a row's represented object (none for markers and groups).
    static TDOObject* modelObjectOfNode(const BKTreeNode* node);

    // As the base; a row that can open also asks for its object's liveness
    // ahead (an outline asks this of a level's rows before it asks, row by
    // row, which of them open: expandsNodeByDefault).
    bool canNodeHaveExpansion(BKTreeNode* node, BKTreeNodeExpansion expansion) override;

    // ---- restorable state and expansion (VLMTreeControllerState.cpp) ----
    // The tree's part of a view's state, the same for every reason: the
    // selected rows (VLMPerspectiveStateSelectedPathsKey) and, while the tree
    // has an expansion state, the rows expanded and collapsed against the
    // default and those whose note is open (VLMTreeExpansionIdentifierSets'
    // form): the shown rows as the expansion state shows them, over what it
    // records of the others when it is a VLMTreeExpansionIdentifiers.
    // Restoring first lets the tree hear the context's pending changes (an
    // undo has just brought rows back), then sets the expansion of the rows
    // it shows through the expansion state, top down (rows the state does not
    // name take the default), then selects the rows the paths still lead to.
    // What no longer exists is dropped; a state with a value of the wrong
    // type changes nothing. (Restore while the tree is not queuing changes:
    // rows the queue holds back are not found.)
    void prepareDefaultState() override; // empties the selection
    void restorePersistentState() override; // nothing: the settings are read when the tree is made
    void restoreWindowState(const QVariantMap& state, VLMRestorableStateRequestReason reason) override;
    QVariantMap restorableWindowState(VLMRestorableStateRequestReason reason) override;
    QStringList keyPathsAffectingRestorableWindowState() const override; // the selection

    // The expansion policy: whether the row shows its children. The root
    // always does and a row that cannot show children never; otherwise the
    // provider's record decides (expanded, then collapsed), and without one,
    // or when it names neither, expandsNodeByDefault.
    bool treeExpansionIdentifiersShouldExpandChildNodesForNode(const VLMTreeExpansionIdentifiers* identifiers,
                                                               BKTreeNode* node);

    // The expansion as the window shows it, answered by the expansion state.
    bool hasExpansionState() const { return expansionState() != nullptr; }
    // A row (not the root) that can show children: the expansion state's
    // answer, the tree's own without one. (Whether it is expanded: isNodeExpanded.)
    bool canCollapseNode(BKTreeNode* node);
    // Whether the row's note shows; without an expansion state, no note does.
    bool isNodeNoteExpanded(const BKTreeNode* node) const;

    // ---- sorting stored children (VLMTreeControllerSorting.cpp) ----
    // What the Sort command offers, in menu order (VLMAvailableSortingOptions).
    static const std::vector<const VLMSortingOption*>& availableSortingOptions();
    // The options that can sort the node's children for good; none when they
    // cannot be sorted: no one container holds them as they are shown (group
    // rows, a level gathered from many containers, markers among them).
    std::optional<std::vector<const VLMSortingOption*>> sortingOptionsForChildrenOfNode(const BKTreeNode* node) const;
    // Whether the row may be sorted among its siblings: a model row whose
    // parent's children can be sorted.
    bool canSortNode(const BKTreeNode* node) const;
    // Where the node's children are stored (the container and the entity of
    // its children); by default an action row's actions, or the inbox where
    // containerForNode says so. None when the children are not one container's.
    virtual std::optional<VLMContainerDescription> getContainerDescriptionForParent(const BKTreeNode* parent) const;
    // Sorts the rows of each run of two or more consecutive sibling nodes by
    // the option, in the model: the sorted rows take the places the run's
    // rows held among the container's children, and every other child (shown
    // or hidden) keeps its own; nothing changes container. One undo step,
    // "Sort". A run whose parent does not offer the option is left as it is
    // (and logged); false, with nothing changed, when no run could be sorted.
    bool sortNodes(const std::vector<BKTreeNode*>& nodes, const VLMSortingOption* option, platform::Error* outError);
    // One run: `length` children of `parent` from `start`. One undo step.
    bool sortChildNodes(BKTreeNode* parent, qsizetype start, qsizetype length, const VLMSortingOption* option,
                        platform::Error* outError);

    // ---- pasteboard and drops (VLMTreeControllerPasteboard.cpp) ----
    // What the rows are written as: our items type (everything they hold,
    // for pasting into any database), plain text as TaskPaper, links
    // (public.url, one per row) and HTML (the TaskPaper text, escaped).
    QStringList writablePasteboardTypes() const override;
    // Model objects (actions, projects, folders, tags) of this tree.
    bool canCopyNodeToPasteboard(const BKTreeNode* node, const QString& type) const override;
    // Only the types asked for. Our items type and plain text hold every
    // selected top row at once, in the first item; the link is the row's own.
    std::optional<platform::PasteboardItem> pasteboardItemForNode(BKTreeNode* node,
                                                                  const std::vector<BKTreeNode*>& allSelectedNodes,
                                                                  bool isFirstPasteboardItem, const QStringList& types,
                                                                  platform::Error* outError) override;
    // In order of preference: our items type, the foreign types the
    // application's converter reads (setForeignPasteboardConverter), plain text.
    QStringList acceptedPasteboardTypes() const override;
    // Below the last selected row as the base tree says, where the model
    // takes what is pasted there; else at the end of that row's own children
    // (a project's row at the top of the projects content takes actions);
    // else none.
    BKTreeNodeInsertionLocation insertionLocationForPaste(const BKPasteboard& pasteboard,
                                                          const std::vector<BKTreeNode*>& selectedNodes) override;
    // Refused in a dragged node or below one; on a row that cannot take the
    // dragged kinds; a drop between rows of a level that holds no model
    // children of the kind (the inbox marker level takes actions, folders
    // take projects and folders, …) is refused too.
    BKTreeNodeInsertionLocation insertionLocationForProposedLocation(const BKTreeNodeInsertionLocation& location,
                                                                     const std::vector<BKTreeNode*>& draggingNodes,
                                                                     const BKDraggingInfo* info) override;
    // Nodes of any tree on this tree's editing context move (Generic |
    // Move) where the model takes them; Copy where what the drag carries
    // can be pasted; within the source's mask.
    unsigned dragOperationForLocation(const BKTreeNodeInsertionLocation& location,
                                      const std::vector<BKTreeNode*>& draggingNodes,
                                      const BKDraggingInfo* info) override;

    // Foreign pasteboard types the application can read (other outliners'
    // formats): it turns an item of one of `types` into an item holding our
    // items type or plain text, or refuses with an error. Process-wide; an
    // empty list with no converter removes it.
    using ForeignPasteboardConverter = std::function<std::optional<platform::PasteboardItem>(
        const platform::PasteboardItem& item, const QString& type, platform::Error* outError)>;
    static void setForeignPasteboardConverter(const QStringList& types, ForeignPasteboardConverter converter);
    static QStringList foreignPasteboardTypes();

protected:
    // The changed objects of one objects-did-change notification; by default
    // the tree is told of every one (and of the actions a changed tag link
    // names). Deleted objects have no model parents any more.
    virtual void objectsDidChange(const std::vector<TDOObject*>& inserted, const std::vector<TDOObject*>& updated,
                                  const std::vector<TDOObject*>& deleted);
    // Where new and moved actions of a row's children go: the action, or for
    // the root (and no container) none with `inbox` set for the inbox. Empty
    // optional: no actions go there.
    struct Container {
        VLMTask* task = nullptr; // none: the inbox
    };
    virtual std::optional<Container> containerForNode(const BKTreeNode* node) const;

    // What a row's model object is, noted as its node joins the tree (the
    // node's objectTag()): modelObjectOfNode and expandsNodeByDefault, asked
    // of every row when an outline opens, then need no cast.
    enum ObjectTag : quint8 {
        UnknownObjectTag = 0, // not noted (a node made outside the tree): cast
        NoModelObjectTag,     // markers, groups and other objects of no model
        FolderObjectTag,
        ContextObjectTag,
        OtherModelObjectTag, // any other model object (actions, projects' tasks…)
    };
    quint8 tagForNodeJoiningTree(const BKTreeNode* node) const override;

    platform::ObservationToken newChildrenBindingForNode(BKTreeNode* node, const QString& destinationKey) override;
    std::vector<platform::KeyValueObservable*> parentObjectsOfObject(platform::KeyValueObservable* object) const override;

    bool supportsEdit(BKTreeEdit edit) const override;
    bool canEditNode(const BKTreeNode* node, BKTreeEdit edit) const override;
    void willPerformEdit(BKTreeEdit edit) override;
    void didPerformEdit(BKTreeEdit edit, bool succeeded) override;
    platform::KeyValueObservable* insertNewObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                            BKTreeEditor* editor, platform::Error* outError) override;
    platform::KeyValueObservable* insertNewGroupObjectAtLocation(const BKTreeNodeInsertionLocation& location,
                                                                 platform::Error* outError) override;
    platform::KeyValueObservable* groupNodesInNewObjectAtLocation(const std::vector<BKTreeNode*>& nodes,
                                                                  const BKTreeNodeInsertionLocation& location,
                                                                  platform::Error* outError) override;
    bool moveNodesToLocation(const std::vector<BKTreeNode*>& nodes, const BKTreeNodeInsertionLocation& location,
                             platform::Error* outError) override;
    bool deleteNodes(const std::vector<BKTreeNode*>& nodes, platform::Error* outError) override;

    std::optional<std::vector<platform::KeyValueObservable*>> insertObjectsFromPasteboardAtLocation(
        const BKPasteboard& pasteboard, const QString& type, const BKDraggingInfo* info,
        const BKTreeNodeInsertionLocation& location, bool discardStyles, platform::Error* outError) override;

    bool canMoveNodesFromTree(const BKTreeController* other) const override;
    // Where pasted or dropped items go for a location of this tree (a
    // location at an index: the model parent and the child to go before).
    // By default: the action of the nearest row that is not a group (or the
    // inbox where containerForNode says so), before the first model row from
    // the index on. None, with the error, where nothing can be pasted.
    virtual std::optional<VLMPasteboardInsertionTarget> pasteboardInsertionTargetForLocation(
        const BKTreeNodeInsertionLocation& location, platform::Error* outError) const;
    // The object the tree shows for a pasted object (a project: its root
    // action, as the content trees show it).
    virtual platform::KeyValueObservable* representedObjectForPastedObject(TDOObject* object) const;
    // The kinds a drop of these nodes carries; false when one is not a
    // database object this tree can handle.
    static bool pastedKindsOfNodes(const std::vector<BKTreeNode*>& nodes, std::vector<VLMPastedItemKind>& kinds);
    // Whether nodes of these kinds can be moved (not copied) to the target.
    virtual bool canMoveKindsToTarget(const std::vector<VLMPastedItemKind>& kinds,
                                      const VLMPasteboardInsertionTarget& target) const;

    // The undo action name of an edit (translated).
    static QString actionNameForEdit(BKTreeEdit edit);
    // One undo group around a model change the tree makes on its own
    // (toggles); the end names it and processes the pending changes.
    void beginModelChange();
    void endModelChange(const QString& actionName);

    // Whether a row that can show children does when no record names it:
    // every row but a dropped folder's or a dropped tag's (what they hold is
    // no longer in use) and a deleted object's.
    virtual bool expandsNodeByDefault(BKTreeNode* node);

private:
    bool placeTasks(const std::vector<VLMTask*>& tasks, const BKTreeNodeInsertionLocation& location,
                    platform::Error* outError);
    VLMTask* newTaskAtLocation(const BKTreeNodeInsertionLocation& location, platform::Error* outError);

    VLMEditingContext* context_;
    VLMXMLDataStore* store_;
    const VLMTreeSettings* settings_;
    platform::ObservationToken changes_;
    platform::ObservationToken reset_;
    int editDepth_ = 0;
    // The expansion part of the last restorable state, kept while neither the
    // provider's generation nor the folders and tags that set defaults change
    // (the window takes the state around every undo group).
    struct ExpansionRecordCache {
        quint64 providerGeneration = 0;
        quint64 defaultsGeneration = 0;
        QVariantMap entries;
    };
    std::optional<ExpansionRecordCache> expansionRecordCache_;
    quint64 defaultsGeneration_ = 0;
};
