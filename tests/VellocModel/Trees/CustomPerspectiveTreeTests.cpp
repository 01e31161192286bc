// The content trees of custom perspectives over their live fetch: what each
// tree shows for rules of every kind the fixture can show, in action and in
// project mode; the exact level changes when an action starts or stops
// matching; rules this version cannot apply (nothing shown, and said);
// sticky editing; adding with undo; indent and outdent offered only in
// project mode; the perspective's own changes (sorting, mode, a new fetch);
// and the list grouped under the content trees' group rows.
#include "TreesTestSupport.h"

#include "../Perspectives/PerspectiveTestSupport.h"

#include "VellocModel/Perspectives/VLMCustomPerspective.h"
#include "VellocModel/Perspectives/VLMLivePerspectiveFetch.h"
#include "VellocModel/Perspectives/VLMPerspectiveWrapper.h"
#include "VellocModel/Trees/VLMCustomPerspectiveTreeControllers.h"

#include <gtest/gtest.h>

using treetest::AllExpanded;
using treetest::Recorder;
using treetest::render;
using treetest::rows;

namespace {

const QString kFetchKey = QStringLiteral("livePerspectiveFetch");

QVariant R(const char* name, const QVariant& value) { return QVariantMap{{QString::fromLatin1(name), value}}; }
QVariant L(std::initializer_list<QVariant> items) { return QVariantList(items); }
QVariant M(std::initializer_list<std::pair<QString, QVariant>> items)
{
    QVariantMap m;
    for (const auto& [k, v] : items)
        m.insert(k, v);
    return m;
}
QVariant ids(std::initializer_list<const TDOObject*> objects)
{
    QVariantList list;
    for (const TDOObject* o : objects)
        list << o->persistentIdentifier();
    return list;
}
QVariantMap settings(const QVariant& rules, int mode, const QString& sort = {})
{
    QVariantMap s{{VLMPerspectiveRulesKey, rules}, {VLMPerspectiveModeKey, qint64(mode)}};
    if (!sort.isEmpty())
        s.insert(VLMPerspectiveSortIdentifierKey, sort);
    return s;
}

// Plays the content view controller: holds the live fetch under
// "livePerspectiveFetch" (the binding source point) and runs the
// before-display blocks when the test says the window displays.
template <class Base>
struct Owner : Base, platform::KeyValueObservable {
    VLMCustomPerspective* perspective = nullptr;
    std::unique_ptr<VLMLivePerspectiveFetch> fetch;
    std::vector<std::function<void()>> beforeDisplay;

    VLMPerspectiveProtocol* customPerspectiveContentTreeControllerPerspectiveSettings(VLMCustomPerspectiveContentTreeController*) override
    {
        return perspective;
    }
    VLMLivePerspectiveFetch* customPerspectiveContentTreeControllerLivePerspectiveFetch(VLMCustomPerspectiveContentTreeController*) override
    {
        return fetch.get();
    }
    VLMBindingPoint customProjectsPerspectiveContentTreeControllerLivePerspectiveFetchBindingSourcePoint(
        VLMCustomPerspectiveContentTreeController*) override
    {
        return VLMBindingPoint::source(this, kFetchKey);
    }
    void customPerspectiveContentTreeControllerPerformBeforeDisplay(VLMCustomPerspectiveContentTreeController*,
                                                                   std::function<void()> block) override
    {
        beforeDisplay.push_back(std::move(block));
    }
    QVariant valueForKey(const QString& key) const override
    {
        return key == kFetchKey ? platform::keyValueObjectVariant(fetch.get()) : QVariant();
    }
    // The old fetch lives until the tree has let go of it.
    void setFetch(std::unique_ptr<VLMLivePerspectiveFetch> next)
    {
        willChangeValueForKey(kFetchKey);
        std::unique_ptr<VLMLivePerspectiveFetch> old = std::exchange(fetch, std::move(next));
        didChangeValueForKey(kFetchKey);
    }
    void display()
    {
        for (auto& block : std::exchange(beforeDisplay, {}))
            block();
    }
};

// The settings of a perspective, made from the fixture's objects (identifiers differ per database).
using SettingsOf = std::function<QVariantMap(const perspectivetest::Objects&)>;

// One custom perspective shown in one tree, every row expanded, its level changes recorded.
template <class Tree, class OwnerBase>
struct Shown : perspectivetest::Database {
    VLMPerspective* object = nullptr;
    Owner<OwnerBase> owner;
    AllExpanded expanded;
    Recorder recorder;
    std::unique_ptr<Tree> tree;
    platform::ObservationToken e, o;

    explicit Shown(const SettingsOf& settingsOf)
    {
        step([&] { object = perspective(QStringLiteral("Custom"), settingsOf(*this)); });
        owner.perspective = VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&context)->customPerspectiveForObject(object);
        owner.setFetch(std::make_unique<VLMLivePerspectiveFetch>(owner.perspective));
        tree = std::make_unique<Tree>(&context, nullptr, &owner);
        e = tree->setExpansionState(&expanded);
        o = tree->setChildNodesObserver(&recorder);
    }
    explicit Shown(const QVariantMap& s) : Shown(SettingsOf([s](const perspectivetest::Objects&) { return s; })) {}

    // Loads every level, so that later changes are reported, and forgets what was heard so far.
    QString shown()
    {
        const QString text = render(*tree);
        recorder.take();
        return text;
    }
    BKTreeNode* node(VLMTask* task) { return tree->nodeForObject(task, BKTreeNodeLookupLoadingPath); }
    void undoAndSettle()
    {
        undo.undo();
        settle();
    }
};

using ActionsView = Shown<VLMCustomActionsPerspectiveContentTreeController, VLMCustomActionsPerspectiveContentTreeOwner>;
using ProjectsView = Shown<VLMCustomProjectsPerspectiveContentTreeController, VLMCustomProjectsPerspectiveContentTreeOwner>;
using O = perspectivetest::Objects;
constexpr int kActionMode = VLMPerspectiveModeActions;
constexpr int kProjectMode = VLMPerspectiveModeProjects;

TEST(CustomPerspectiveTrees, ShowWhatThePerspectivesRulesMatch)
{
    enum class Kind { Actions, Projects };
    struct Case {
        const char* name;
        Kind kind;
        SettingsOf settingsOf;
        QString expected;
    };
    const Case cases[] = {
        // Action mode, the actions tree: a flat list in outline order (the inbox first).
        {"available", Kind::Actions, [](const O&) { return settings(R("availability", "available"), kActionMode); },
         rows({"Buy milk", "Idea", "Draft", "Taxes", "Groceries"})},
        {"flagged", Kind::Actions, [](const O&) { return settings(R("status", "flagged"), kActionMode); }, rows({"Idea", "Build"})},
        {"tagged Errands (its child tags count)", Kind::Actions,
         [](const O& o) { return settings(R("tags", M({{"match", "any"}, {"identifiers", ids({o.errands})}})), kActionMode); },
         rows({"Buy milk", "Draft", "Groceries"})},
        {"in the Work folder", Kind::Actions,
         [](const O& o) { return settings(R("container", M({{"identifiers", ids({o.work})}})), kActionMode); },
         rows({"Draft", "Review", "Ship", "Build", "Announce", "Email", "Post"})},
        {"due tomorrow or overdue", Kind::Actions,
         [](const O&) {
             return settings(R("any", L({R("date", M({{"field", "due"}, {"relation", "tomorrow"}})), R("status", "overdue")})),
                             kActionMode);
         },
         rows({"Email", "Taxes"})},
        {"text in a note, accents ignored", Kind::Actions, [](const O&) { return settings(R("text", "cafe"), kActionMode); },
         rows({"Taxes"})},
        {"groups", Kind::Actions, [](const O&) { return settings(R("kind", "group"), kActionMode); }, rows({"Ship", "Announce"})},
        // Sorted: ties keep the outline order, rows without the value come last.
        {"available by name", Kind::Actions,
         [](const O&) { return settings(R("availability", "available"), kActionMode, QStringLiteral("name")); },
         rows({"Buy milk", "Draft", "Groceries", "Idea", "Taxes"})},
        {"in Work by due date", Kind::Actions,
         [](const O& o) { return settings(R("container", M({{"identifiers", ids({o.work})}})), kActionMode, QStringLiteral("dueDate")); },
         rows({"Email", "Draft", "Review", "Ship", "Build", "Announce", "Post"})},
        {"estimated, shortest first", Kind::Actions,
         [](const O&) {
             return settings(R("duration", M({{"relation", "atLeast"}, {"minutes", 0}})), kActionMode, QStringLiteral("estimate"));
         },
         rows({"Idea", "Groceries", "Draft", "Review"})},
        // Project mode: the matching projects with their matching actions below.
        {"remaining projects", Kind::Projects, [](const O&) { return settings(R("availability", "remaining"), kProjectMode); },
         rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post", "Home", "  Paint",
               "  Taxes", "  Groceries", "  Call plumber"})},
        {"available projects, available actions", Kind::Projects,
         [](const O&) { return settings(R("availability", "available"), kProjectMode); },
         rows({"Launch", "  Draft", "Home", "  Taxes", "  Groceries"})},
        // A group stays to hold a matching action; a matching project without one is a row of its own.
        {"projects, and the flagged actions in them", Kind::Projects,
         [](const O&) { return settings(R("any", L({R("kind", "project"), R("status", "flagged")})), kProjectMode); },
         rows({"Launch", "  Ship", "    Build", "Home"})},
        {"the Work folder's projects", Kind::Projects,
         [](const O& o) { return settings(R("container", M({{"identifiers", ids({o.work})}})), kProjectMode); },
         rows({"Launch", "  Draft", "  Review", "  Ship", "    Build", "    Announce", "      Email", "      Post"})},
        // The actions tree shows the hierarchy in project mode too.
        {"the actions tree in project mode", Kind::Actions,
         [](const O&) { return settings(R("any", L({R("kind", "project"), R("status", "flagged")})), kProjectMode); },
         rows({"Launch", "  Ship", "    Build", "Home"})},
        // The projects tree in action mode: the matching actions under what holds them.
        {"the projects tree in action mode", Kind::Projects, [](const O&) { return settings(R("status", "flagged"), kActionMode); },
         rows({"Idea", "Launch", "  Ship", "    Build"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.kind == Kind::Actions) {
            ActionsView v(c.settingsOf);
            EXPECT_EQ(render(*v.tree), c.expected);
            EXPECT_EQ(v.tree->showsProjectHierarchy(), v.owner.perspective->customSettings().perspectiveMode() == kProjectMode);
        } else {
            ProjectsView v(c.settingsOf);
            EXPECT_EQ(render(*v.tree), c.expected);
            EXPECT_TRUE(v.tree->showsProjectHierarchy());
        }
    }
}

TEST(CustomPerspectiveTrees, AnActionStartingOrStoppingToMatchIsOneChangeAtItsLevel)
{
    // Remaining actions that are flagged, tagged Errands, or say "urgent".
    ActionsView v([](const O& o) {
        return settings(R("all", L({R("availability", "remaining"),
                                    R("any", L({R("status", "flagged"), R("tags", M({{"match", "any"}, {"identifiers", ids({o.errands})}})),
                                                R("text", "urgent")}))})),
                        kActionMode);
    });
    ASSERT_EQ(v.shown(), rows({"Buy milk", "Idea", "Draft", "Build", "Groceries"}));

    struct Step {
        const char* name;
        std::function<void(ActionsView&)> edit;
        QStringList heard;
    };
    const Step steps[] = {
        {"complete", [](ActionsView& v) { v.groceries->complete(); }, {QStringLiteral("(root): -[Groceries@4]")}},
        {"tag", [](ActionsView& v) { v.review->addTags({v.errands}); }, {QStringLiteral("(root): +[Review@3]")}},
        {"flag", [](ActionsView& v) { v.paint->setFlagged(true); }, {QStringLiteral("(root): +[Paint@5]")}},
        {"unflag", [](ActionsView& v) { v.build->setFlagged(false); }, {QStringLiteral("(root): -[Build@4]")}},
        {"rename to match the text", [](ActionsView& v) { v.post->setName(QStringLiteral("Post, urgent")); },
         {QStringLiteral("(root): +[Post, urgent@4]")}},
        {"rename that changes nothing", [](ActionsView& v) { v.taxes->setName(QStringLiteral("Tax return")); }, {}},
        {"delete", [](ActionsView& v) { v.context.deleteObject(v.milk); }, {QStringLiteral("(root): -[Buy milk@0]")}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        v.step([&] { step.edit(v); });
        EXPECT_EQ(v.recorder.take(), step.heard);
    }
    EXPECT_EQ(render(*v.tree), rows({"Idea", "Draft", "Review", "Post, urgent", "Paint"}));
    // Undo comes back the same way.
    v.undoAndSettle();
    EXPECT_EQ(v.recorder.take(), QStringList{QStringLiteral("(root): +[Buy milk@0]")});
    EXPECT_EQ(v.owner.fetch->rebuildCount(), 1u) << "the fetch followed every edit incrementally";

    // A suspended fetch (a hidden window) changes nothing; its resume brings
    // exactly what left, then exactly what came.
    v.owner.fetch->suspendDatabaseFetches();
    v.step([&] { v.idea->complete(); });
    v.step([&] { v.taxes->setFlagged(true); });
    EXPECT_EQ(v.recorder.take(), QStringList());
    v.owner.fetch->resumeDatabaseFetchesIfNeeded();
    EXPECT_EQ(v.recorder.take(), (QStringList{QStringLiteral("(root): -[Idea@1]"), QStringLiteral("(root): +[Tax return@5]")}));
}

TEST(CustomPerspectiveTrees, InAHierarchyTheChangeIsAtTheLevelThatHoldsTheAction)
{
    ProjectsView v(settings(R("availability", "available"), kProjectMode));
    ASSERT_EQ(v.shown(), rows({"Launch", "  Draft", "Home", "  Taxes", "  Groceries"}));

    // The next action of the sequential project takes the completed one's place.
    v.step([&] { v.draft->complete(); });
    EXPECT_EQ(v.recorder.take(), QStringList{QStringLiteral("Launch: -[Draft@0] +[Review@0]")});
    // A tag put on hold takes its actions out.
    v.step([&] { v.errands->setStatus(VLMStatusInactive); });
    EXPECT_EQ(v.recorder.take(), QStringList{QStringLiteral("Home: -[Groceries@1]")});
    // The defer date passing.
    v.clock.now = v.clock.now.addDays(4);
    v.context.noteTimeChanged();
    v.settle();
    EXPECT_EQ(v.recorder.take(), QStringList{QStringLiteral("Home: +[Paint@0]")});
    // A project put on hold stops matching: its row goes, nothing else is reported.
    v.step([&] { v.home->setStatus(VLMStatusInactive); });
    EXPECT_EQ(v.recorder.take(), QStringList{QStringLiteral("(root): -[Home@1]")});
    v.undoAndSettle();
    EXPECT_EQ(v.recorder.take(), QStringList{QStringLiteral("(root): +[Home@1]")});
    EXPECT_EQ(render(*v.tree), rows({"Launch", "  Review", "Home", "  Paint", "  Taxes"}));

    // In action mode, a newly flagged action brings the group that holds it.
    ProjectsView flagged(settings(R("status", "flagged"), kActionMode));
    ASSERT_EQ(flagged.shown(), rows({"Idea", "Launch", "  Ship", "    Build"}));
    flagged.step([&] { flagged.email->setFlagged(true); });
    EXPECT_EQ(flagged.recorder.take(), QStringList{QStringLiteral("Ship: +[Announce@1]")});
    EXPECT_EQ(render(*flagged.tree), rows({"Idea", "Launch", "  Ship", "    Build", "    Announce", "      Email"}));
    flagged.step([&] { flagged.build->setFlagged(false); });
    EXPECT_EQ(flagged.recorder.take(), QStringList{QStringLiteral("Ship: -[Build@0]")});
}

TEST(CustomPerspectiveTrees, RulesThisVersionCannotApplyShowNothingAndSaySo)
{
    // Under "none", an unknown rule would let everything through if it merely matched nothing.
    const QVariant unknown = R("none", L({R("color", "red")}));
    ActionsView v(settings(unknown, kActionMode));
    EXPECT_EQ(render(*v.tree), QString());
    EXPECT_FALSE(v.tree->canApplyPerspectiveRules());
    EXPECT_EQ(v.tree->valueForKey(VLMCustomPerspectiveContentTreeCanApplyRulesKey), QVariant(false));
    EXPECT_EQ(v.tree->perspectiveRulesError().code(), VLMErrorPerspectiveRulesNotApplicable);
    EXPECT_FALSE(v.tree->perspectiveRulesError().localizedDescription().isEmpty());

    // Rules it can apply: the rows come and the state changes for its observers.
    int heard = 0;
    platform::ObservationToken token = v.tree->addObserver(VLMCustomPerspectiveContentTreeCanApplyRulesKey, 0,
                                                           [&](const platform::KeyValueChange&) { ++heard; });
    v.step([&] { v.object->setRulesPropertyList(R("status", "flagged")); });
    EXPECT_EQ(render(*v.tree), rows({"Idea", "Build"}));
    EXPECT_TRUE(v.tree->canApplyPerspectiveRules());
    EXPECT_TRUE(v.tree->perspectiveRulesError().isNull());
    EXPECT_EQ(heard, 1);
    v.recorder.take();
    // Undone: nothing again, never everything.
    v.undoAndSettle();
    EXPECT_EQ(v.recorder.take(), QStringList{QStringLiteral("(root): -[Idea@0, Build@1]")});
    EXPECT_FALSE(v.tree->canApplyPerspectiveRules());
    EXPECT_EQ(heard, 2);

    // The same in project mode, and in the projects tree.
    ProjectsView p(settings(R("all", L({R("availability", "remaining"), R("status", "soon")})), kProjectMode));
    EXPECT_EQ(render(*p.tree), QString());
    EXPECT_FALSE(p.tree->canApplyPerspectiveRules());
}

TEST(CustomPerspectiveTrees, ARowBeingEditedStaysUntilEditingEnds)
{
    ActionsView v(settings(R("availability", "available"), kActionMode));
    ASSERT_EQ(v.shown(), rows({"Buy milk", "Idea", "Draft", "Taxes", "Groceries"}));
    v.tree->objectDidBeginEditing(v.taxes);
    v.step([&] { v.taxes->complete(); });
    EXPECT_EQ(v.recorder.take(), QStringList());
    EXPECT_EQ(render(*v.tree), rows({"Buy milk", "Idea", "Draft", "Taxes", "Groceries"}));
    v.tree->objectDidEndEditing(v.taxes);
    EXPECT_EQ(v.recorder.take(), QStringList{QStringLiteral("(root): -[Taxes@3]")});

    // In a hierarchy the rows above it stay with it.
    ProjectsView p(settings(R("status", "flagged"), kActionMode));
    ASSERT_EQ(p.shown(), rows({"Idea", "Launch", "  Ship", "    Build"}));
    p.tree->objectDidBeginEditing(p.build);
    p.step([&] { p.build->setFlagged(false); });
    EXPECT_EQ(render(*p.tree), rows({"Idea", "Launch", "  Ship", "    Build"}));
    p.recorder.take();
    p.tree->objectDidEndEditing(p.build);
    EXPECT_EQ(p.recorder.take(), QStringList{QStringLiteral("(root): -[Launch@1]")});
    EXPECT_EQ(render(*p.tree), rows({"Idea"}));

    // In project mode too, where the tree evaluates the actions below a project row itself.
    ProjectsView q(settings(R("any", L({R("kind", "project"), R("status", "flagged")})), kProjectMode));
    ASSERT_EQ(q.shown(), rows({"Launch", "  Ship", "    Build", "Home"}));
    q.tree->objectDidBeginEditing(q.build);
    q.step([&] { q.build->setFlagged(false); });
    EXPECT_EQ(render(*q.tree), rows({"Launch", "  Ship", "    Build", "Home"}));
    q.recorder.take();
    q.tree->objectDidEndEditing(q.build);
    EXPECT_EQ(q.recorder.take(), QStringList{QStringLiteral("Launch: -[Ship@0]")});
}

TEST(CustomPerspectiveTrees, AddingPutsTheActionBesideItsRowAndUndoTakesItAway)
{
    struct Case {
        const char* name;
        std::function<QVariantMap(const O&)> settingsOf;
        std::function<VLMTask*(const O&)> selected; // none: nothing selected
        QString after;
        std::function<bool(const O&, VLMTask*)> placed;
    };
    const Case cases[] = {
        {"below the selected row, in its project", [](const O&) { return settings(R("availability", "available"), kActionMode); },
         [](const O& o) { return o.taxes; }, rows({"Buy milk", "Idea", "Draft", "Taxes", "", "Groceries"}),
         [](const O& o, VLMTask* t) {
             const std::vector<VLMTask*> c = o.home->task()->children();
             return t->parent() == o.home->task() && c.size() > 2 && c[1] == o.taxes && c[2] == t;
         }},
        {"below a selected inbox item, in the inbox", [](const O&) { return settings(R("availability", "available"), kActionMode); },
         [](const O& o) { return o.milk; }, rows({"Buy milk", "", "Idea", "Draft", "Taxes", "Groceries"}),
         [](const O&, VLMTask* t) { return t->isInInbox() && !t->parent(); }},
        {"into the inbox when the list is empty", [](const O&) { return settings(R("text", "nothing like this"), kActionMode); },
         [](const O&) { return nullptr; }, rows({""}), [](const O&, VLMTask* t) { return t->isInInbox(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ActionsView v(c.settingsOf);
        const QString before = v.shown();
        if (VLMTask* selected = c.selected(v))
            v.tree->setSelectedNodes(std::vector<BKTreeNode*>{v.node(selected)});
        platform::Error error;
        auto* added = dynamic_cast<VLMTask*>(v.tree->addItemAtLocation(BKTreeNodeInsertionLocationNone, nullptr, &error));
        ASSERT_TRUE(added) << error.localizedDescription().toStdString();
        EXPECT_TRUE(c.placed(v, added));
        // Shown though the rules do not match it, and selected.
        EXPECT_EQ(render(*v.tree), c.after);
        EXPECT_EQ(v.tree->firstSelectedNode(), v.node(added));
        EXPECT_EQ(v.undo.undoActionName(), QStringLiteral("New Action"));
        v.undoAndSettle();
        EXPECT_TRUE(added->hasBeenDeletedOrInvalidated());
        EXPECT_EQ(render(*v.tree), before);
    }

    // In project mode: under the project row into the project; the top level takes inbox items.
    ProjectsView p(settings(R("availability", "available"), kProjectMode));
    p.shown();
    platform::Error error;
    auto* inProject = dynamic_cast<VLMTask*>(
        p.tree->addItemAtLocation(BKTreeNodeInsertionLocationMakeAtIndex(p.node(p.home->task()), 0), nullptr, &error));
    ASSERT_TRUE(inProject) << error.localizedDescription().toStdString();
    EXPECT_EQ(inProject->parent(), p.home->task());
    EXPECT_EQ(render(*p.tree), rows({"Launch", "  Draft", "Home", "  ", "  Taxes", "  Groceries"}));
    auto* atTop = dynamic_cast<VLMTask*>(
        p.tree->addItemAtLocation(BKTreeNodeInsertionLocationMakeAtIndex(p.tree->rootNode(), 2), nullptr, &error));
    ASSERT_TRUE(atTop) << error.localizedDescription().toStdString();
    EXPECT_TRUE(atTop->isInInbox());
    EXPECT_EQ(render(*p.tree), rows({"", "Launch", "  Draft", "Home", "  ", "  Taxes", "  Groceries"}));
    // Cleaned up, a new row the rules do not match goes (the inbox item); the
    // new action of Home is available, so it stays.
    p.tree->rootNode()->recursivelyRemoveTransientlyAddedChildObjects();
    EXPECT_EQ(render(*p.tree), rows({"Launch", "  Draft", "Home", "  ", "  Taxes", "  Groceries"}));
    p.undoAndSettle();
    p.undoAndSettle();
    EXPECT_TRUE(inProject->hasBeenDeletedOrInvalidated() && atTop->hasBeenDeletedOrInvalidated());
}

TEST(CustomPerspectiveTrees, IndentAndOutdentOnlyInProjectMode)
{
    const QVariant remaining = R("availability", "remaining");
    ProjectsView p(settings(remaining, kProjectMode));
    p.shown();
    auto can = [](auto& v, BKTreeEdit edit, VLMTask* task) { return v.tree->canPerformEdit(edit, {v.node(task)}, nullptr); };
    EXPECT_TRUE(can(p, BKTreeEdit::Indent, p.review));
    EXPECT_FALSE(can(p, BKTreeEdit::Indent, p.draft));            // nothing before it
    EXPECT_TRUE(can(p, BKTreeEdit::Outdent, p.build));
    EXPECT_TRUE(can(p, BKTreeEdit::ReorganizeLeft, p.build));
    EXPECT_FALSE(can(p, BKTreeEdit::Outdent, p.draft));           // out of its project
    EXPECT_FALSE(can(p, BKTreeEdit::Indent, p.home->task()));     // a project's row
    EXPECT_FALSE(can(p, BKTreeEdit::DeleteForward, p.home->task()));
    EXPECT_TRUE(can(p, BKTreeEdit::DeleteForward, p.review));

    platform::Error error;
    ASSERT_TRUE(p.tree->indentNodes({p.node(p.review)}, nullptr, &error)) << error.localizedDescription().toStdString();
    EXPECT_EQ(p.review->parent(), p.draft);
    EXPECT_EQ(render(*p.tree), rows({"Launch", "  Draft", "    Review", "  Ship", "    Build", "    Announce", "      Email", "      Post",
                                     "Home", "  Paint", "  Taxes", "  Groceries", "  Call plumber"}));
    p.undoAndSettle();
    EXPECT_EQ(p.review->parent(), p.launch->task());

    // Action mode: no indenting, as a list or as a hierarchy.
    ActionsView list(settings(remaining, kActionMode));
    list.shown();
    EXPECT_FALSE(can(list, BKTreeEdit::Indent, list.review));
    EXPECT_FALSE(can(list, BKTreeEdit::ReorganizeUp, list.review)); // the list mixes containers
    EXPECT_TRUE(can(list, BKTreeEdit::DeleteForward, list.review));
    ProjectsView hierarchy(settings(remaining, kActionMode));
    hierarchy.shown();
    EXPECT_FALSE(can(hierarchy, BKTreeEdit::Indent, hierarchy.review));
    EXPECT_FALSE(can(hierarchy, BKTreeEdit::Outdent, hierarchy.build));
}

TEST(CustomPerspectiveTrees, FollowThePerspectivesSortingModeAndFetch)
{
    ActionsView v(settings(R("availability", "available"), kActionMode));
    ASSERT_EQ(v.shown(), rows({"Buy milk", "Idea", "Draft", "Taxes", "Groceries"}));

    // Sorting is read again before the window next displays.
    v.step([&] { v.object->setSortIdentifier(QStringLiteral("name")); });
    EXPECT_EQ(v.recorder.take(), QStringList());
    v.owner.display();
    ASSERT_TRUE(v.tree->selectedSortDescription());
    EXPECT_EQ(v.tree->selectedSortDescription()->identifier(), QStringLiteral("name"));
    const QStringList sorted = v.recorder.take();
    ASSERT_EQ(sorted.size(), 1);
    EXPECT_TRUE(sorted.front().startsWith(QStringLiteral("(root): ~"))) << sorted.front().toStdString();
    EXPECT_EQ(render(*v.tree), rows({"Buy milk", "Draft", "Groceries", "Idea", "Taxes"}));

    // Project mode: the same tree shows the matching projects with their actions.
    bool hierarchy = false;
    platform::ObservationToken token = v.tree->addObserver(VLMCustomPerspectiveContentTreeShowsProjectHierarchyKey, 0,
                                                           [&](const platform::KeyValueChange&) { hierarchy = v.tree->showsProjectHierarchy(); });
    v.step([&] {
        v.object->setSortIdentifier(QString());
        v.object->setPerspectiveMode(kProjectMode);
    });
    v.owner.display();
    EXPECT_TRUE(hierarchy);
    EXPECT_TRUE(v.tree->isInProjectMode());
    EXPECT_EQ(render(*v.tree), rows({"Launch", "  Draft", "Home", "  Taxes", "  Groceries"}));

    // A new fetch at the binding source point (another perspective's), then none.
    VLMPerspective* other = nullptr;
    v.step([&] { other = v.perspective(QStringLiteral("Other"), settings(R("inbox", true), kActionMode)); });
    v.owner.setFetch(std::make_unique<VLMLivePerspectiveFetch>(
        VLMPerspectiveWrapper::perspectiveWrapperForEditingContext(&v.context)->customPerspectiveForObject(other)));
    EXPECT_FALSE(v.tree->showsProjectHierarchy());
    EXPECT_EQ(render(*v.tree), rows({"Buy milk", "Idea"}));
    v.owner.setFetch(nullptr);
    EXPECT_EQ(v.tree->livePerspectiveFetch(), nullptr);
    EXPECT_EQ(render(*v.tree), QString());

    // The pane's refetch (its perspective's settings handed over anew) asks for
    // the fetch again and reads the settings at once, without waiting for a display.
    v.step([&] {
        v.object->setPerspectiveMode(kActionMode);
        v.object->setSortIdentifier(QStringLiteral("name"));
    });
    v.owner.fetch = std::make_unique<VLMLivePerspectiveFetch>(v.owner.perspective); // unannounced
    v.tree->updateTaskPredicatesWithRefetch(true);
    EXPECT_EQ(v.tree->livePerspectiveFetch(), v.owner.fetch.get());
    EXPECT_EQ(render(*v.tree), rows({"Buy milk", "Draft", "Groceries", "Idea", "Taxes"}));
}

TEST(CustomPerspectiveTrees, TheListIsGroupedAsThePerspectiveSays)
{
    QVariantMap s = settings(R("availability", "available"), kActionMode);
    s.insert(VLMPerspectiveCollationIdentifierKey, QStringLiteral("project"));
    ActionsView v(s);
    // Group rows of the content trees' collations: the inbox first, then the projects in outline order.
    EXPECT_EQ(render(*v.tree),
              rows({"(Inbox)", "  Buy milk", "  Idea", "[Work : Launch]", "  Draft", "[Home]", "  Taxes", "  Groceries"}));
    EXPECT_TRUE(v.tree->showsProjectHierarchy());

    v.step([&] { v.object->setCollationIdentifier(QStringLiteral("tag")); });
    v.owner.display();
    EXPECT_EQ(render(*v.tree), rows({"(No Tags)", "  Idea", "  Taxes", "[Errands]", "  Buy milk", "  Groceries",
                                             "[Errands : Hardware]", "  Draft"}));
    EXPECT_FALSE(v.tree->showsProjectHierarchy());
    // An action starting to match joins its group.
    v.recorder.take();
    v.step([&] { v.plumber->removeTags({v.waiting}); });
    EXPECT_EQ(v.recorder.take(), QStringList{QStringLiteral("(No Tags): +[Call plumber@2]")});

    v.step([&] { v.object->setCollationIdentifier(QStringLiteral("none")); });
    v.owner.display();
    EXPECT_EQ(render(*v.tree), rows({"Buy milk", "Idea", "Draft", "Taxes", "Groceries", "Call plumber"}));
}

TEST(CustomPerspectiveTrees, AnExportIsTitledWithThePerspectivesName)
{
    ActionsView actions(settings(R("availability", "available"), kActionMode));
    ProjectsView projects(settings(R("availability", "available"), kProjectMode));
    EXPECT_EQ(actions.tree->exportTitle(), QStringLiteral("Custom"));
    EXPECT_EQ(projects.tree->exportTitle(), QStringLiteral("Custom"));
    EXPECT_FALSE(actions.tree->exporterShowProjectAsAction());
    // A renamed perspective gives its new name; one without a name its placeholder.
    actions.step([&] { actions.object->setName(QStringLiteral("Errands Run")); });
    EXPECT_EQ(actions.tree->exportTitle(), QStringLiteral("Errands Run"));
    actions.step([&] { actions.object->setName(QString()); });
    EXPECT_EQ(actions.tree->exportTitle(), VLMPerspective::displayStringForEmptyName());
}

} // namespace
