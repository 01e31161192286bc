// Folder functions: the child lists in outline order, insertions at an index
// (with undo, and refusals that change nothing), lookups by identifier, and
// reducing a set of sections to the topmost ones.
#include "ModelTestSupport.h"

#include "VellocModel/VLMErrors.h"
#include "VellocModel/OutlineOrder/VLMFolderFunctions.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Anything that is not a folder is cast to a project's information without a check, so only
// sections may be passed in.
QStringList names(const std::vector<TDOObject*>& sections)
{
    QStringList out;
    for (TDOObject* o : sections)
        out << (isFolder(o) ? static_cast<VLMFolder*>(o)->name() : static_cast<VLMProjectInfo*>(o)->task()->name());
    return out;
}

// A vector of folder or project pointers does not convert to a vector of base pointers, so the
// elements are copied one by one. The order is kept, which the comparisons rely on.
template <typename T>
std::vector<TDOObject*> plain(const std::vector<T*>& list)
{
    return {list.begin(), list.end()};
}

// Top level: folder A (holding project a1 and folder B), project p, folder C, project q.
struct Library : Fixture {
    // Folder a has to be declared before a1 and b, since members are initialised in this order and
    // both need it as their parent. The order within each level is also the expected outline
    // order: A, p, C, q at the top and a1, B in A.
    VLMFolder* a = folder("A");
    VLMProjectInfo* p = project("p");
    VLMFolder* c = folder("C");
    VLMProjectInfo* q = project("q");
    VLMProjectInfo* a1 = project("a1", a);
    VLMFolder* b = folder("B", a);
    Library() { settle(); }
};

TEST(FolderChildren, ListsInRankOrderAtTheTopAndInAFolder)
{
    Library f;
    // Sections are folders and projects mixed in one rank order; the two narrower lists below keep
    // that order and leave out the other kind.
    EXPECT_EQ(names(VLMFolderChildSections(&f.context, nullptr)), (QStringList{"A", "p", "C", "q"}));
    EXPECT_EQ(names(plain(VLMFolderChildFolders(&f.context, nullptr))), (QStringList{"A", "C"}));
    EXPECT_EQ(names(plain(VLMFolderChildProjects(&f.context, nullptr))), (QStringList{"p", "q"}));
    EXPECT_EQ(names(VLMFolderChildSections(&f.context, f.a)), (QStringList{"a1", "B"}));
    EXPECT_TRUE(VLMFolderChildSections(&f.context, f.c).empty());
    f.step([&] { f.context.deleteObject(f.p); });
    EXPECT_EQ(names(VLMFolderChildSections(&f.context, nullptr)), (QStringList{"A", "C", "q"}));
}

TEST(FolderInsert, AtAnIndexOfEachListKeepsTheOtherChildrenInPlace)
{
    struct Case {
        const char* name;
        // An index counts within the list that the function names, not among all sections. Moving
        // q to index 0 of the projects p, q puts it before p but leaves folder A in front: A, q,
        // p, C. Among the sections, an index equal to the size appends, as with B at 4 after A, p,
        // C, q.
        std::function<bool(Library&)> insert;
        QStringList top, inA;
    };
    const Case cases[] = {
        {"project to the front of the top-level projects",
         [](Library& f) { return VLMFolderInsertInChildProjectsAtIndex(&f.context, nullptr, f.q, 0); },
         {"A", "q", "p", "C"}, {"a1", "B"}},
        {"project from a folder to the end of the top level",
         [](Library& f) { return VLMFolderInsertInChildProjects(&f.context, nullptr, f.a1); },
         {"A", "p", "C", "q", "a1"}, {"B"}},
        {"folder into a folder at its end",
         [](Library& f) { return VLMFolderInsertInChildFolders(&f.context, f.a, f.c); },
         {"A", "p", "q"}, {"a1", "B", "C"}},
        {"folder before the first folder",
         [](Library& f) { return VLMFolderInsertInChildFoldersAtIndex(&f.context, nullptr, f.c, 0); },
         {"C", "A", "p", "q"}, {"a1", "B"}},
        {"section by its root action, between sections",
         [](Library& f) { return VLMFolderInsertInChildSectionsAtIndex(&f.context, f.a, f.q->task(), 1); },
         {"A", "p", "C"}, {"a1", "q", "B"}},
        {"section to the end (the list's size)",
         [](Library& f) { return VLMFolderInsertInChildSectionsAtIndex(&f.context, nullptr, f.b, 4); },
         {"A", "p", "C", "q", "B"}, {"a1"}},
    };
    for (const Case& k : cases) {
        // Each case moves something, so each starts from its own library.
        Library f;
        bool ok = false;
        // The insertion runs as one step, so that the single undo below has to take all of it
        // back, even when an object has changed its folder as well as its rank.
        f.step([&] { ok = k.insert(f); });
        EXPECT_TRUE(ok) << k.name;
        EXPECT_EQ(names(VLMFolderChildSections(&f.context, nullptr)), k.top) << k.name;
        EXPECT_EQ(names(VLMFolderChildSections(&f.context, f.a)), k.inA) << k.name;
        f.undo.undo();
        f.settle();
        // Both lists are checked again, since a move between levels has to be undone at the place
        // it left and at the place it went to.
        EXPECT_EQ(names(VLMFolderChildSections(&f.context, nullptr)), (QStringList{"A", "p", "C", "q"})) << k.name << " undone";
        EXPECT_EQ(names(VLMFolderChildSections(&f.context, f.a)), (QStringList{"a1", "B"})) << k.name << " undone";
    }
}

TEST(FolderInsert, ChangesTheProjectsFolderObservably)
{
    Library f;
    QStringList heard;
    // The observer sits on the root action, not on the project's information, because the
    // hierarchical name belongs to the action. Nothing touches the name directly; it changes only
    // because the folder does.
    auto token = f.q->task()->addObserver(VLMNamedObjectHierarchicalName, platform::KeyValueObservingOptionNew,
                                          [&](const platform::KeyValueChange& c) { heard << c.newValue.toString(); });
    f.step([&] { EXPECT_TRUE(VLMFolderInsertInChildProjects(&f.context, f.b, f.q)); });
    EXPECT_EQ(f.q->folder(), f.b);
    // Comparing the whole list also demands exactly one notification, already carrying the final
    // path, with no value from halfway through the move.
    EXPECT_EQ(heard, QStringList{"A : B : q"});
}

TEST(FolderInsert, RefusalsChangeNothingAndSayWhy)
{
    struct Case {
        const char* name;
        std::function<void(Library&)> setUp; // may be empty
        std::function<bool(Library&, platform::Error*)> insert;
    };
    // The refused index is 3 in a list of two projects, p and q; a1 comes from folder A and is not
    // in that list. The two folder cases would otherwise make a folder its own ancestor.
    const Case cases[] = {
        {"a folder into its own subfolder", {},
         [](Library& f, platform::Error* e) { return VLMFolderInsertInChildFolders(&f.context, f.b, f.a, e); }},
        {"a folder into itself", {},
         [](Library& f, platform::Error* e) { return VLMFolderInsertInChildSections(&f.context, f.a, f.a, e); }},
        {"an index past the end", {},
         [](Library& f, platform::Error* e) { return VLMFolderInsertInChildProjectsAtIndex(&f.context, nullptr, f.a1, 3, e); }},
        {"an action as a section", {},
         [](Library& f, platform::Error* e) {
             // The first child of p is the action "x", which the loop below adds to each library
             // before the insertion is tried.
             return VLMFolderInsertInChildSections(&f.context, nullptr, f.p->task()->children().front(), e);
         }},
        {"a tag as a section", [](Library& f) { f.tag("t"); },
         [](Library& f, platform::Error* e) {
             return VLMFolderInsertInChildSections(&f.context, nullptr, f.context.topLevelTags().front(), e);
         }},
        {"nothing", {}, [](Library& f, platform::Error* e) { return VLMFolderInsertInChildProjects(&f.context, f.c, nullptr, e); }},
        {"a deleted project", [](Library& f) { f.context.deleteObject(f.q); },
         [](Library& f, platform::Error* e) { return VLMFolderInsertInChildProjects(&f.context, f.c, f.q, e); }},
        {"into a deleted folder", [](Library& f) { f.context.deleteObject(f.c); },
         [](Library& f, platform::Error* e) { return VLMFolderInsertInChildProjects(&f.context, f.c, f.p, e); }},
    };
    for (const Case& k : cases) {
        Library f;
        // Has to come before the settle and the snapshot, since one case looks this action up and
        // its creation must not count as a change.
        f.action("x", f.p->task());
        if (k.setUp)
            k.setUp(f);
        // Whatever the case prepared, a deletion for example, is settled first, so it belongs to
        // the state before the refusal.
        f.settle();
        // Records the sections of the top level, A, B and C in turn, each list closed by a bar.
        // The untouched library gives A, p, C, q, |, a1, B, |, |, |. Without the bars, an object
        // moved from the end of one list to the start of the next would look unchanged.
        const auto state = [&] {
            QStringList all;
            for (VLMFolder* folder : {static_cast<VLMFolder*>(nullptr), f.a, f.b, f.c})
                all << names(VLMFolderChildSections(&f.context, folder)) << "|";
            return all;
        };
        const QStringList before = state();
        const bool couldUndo = f.undo.canUndo();
        platform::Error error;
        EXPECT_FALSE(k.insert(f, &error)) << k.name;
        // Settled again before comparing, so that a change left pending by the refused insertion
        // would show in the state.
        f.settle();
        EXPECT_EQ(error.domain(), VLMErrorDomain) << k.name;
        EXPECT_EQ(error.code(), VLMErrorRefusedInsertion) << k.name;
        EXPECT_FALSE(error.localizedDescription().isEmpty()) << k.name;
        EXPECT_EQ(state(), before) << k.name;
        // A refusal must not make undo available where it was not, which would offer the user a
        // step that does nothing.
        EXPECT_EQ(f.undo.canUndo(), couldUndo) << k.name;
    }
}

TEST(FolderInsert, AnObjectOfAnotherDatabaseIsRefused)
{
    Library f;
    Fixture other;
    VLMProjectInfo* foreign = other.project("foreign");
    platform::Error error;
    EXPECT_FALSE(VLMFolderInsertInChildProjects(&f.context, f.a, foreign, &error));
    EXPECT_EQ(error.code(), VLMErrorRefusedInsertion);
    // The refusal has to leave the foreign project as it was too, not only the folder in this
    // database.
    EXPECT_EQ(foreign->folder(), nullptr);
    EXPECT_EQ(names(VLMFolderChildSections(&f.context, f.a)), (QStringList{"a1", "B"}));
}

TEST(FolderLookup, ByIdentifierAnywhereAndTheNullValueForOtherKinds)
{
    Library f;
    VLMTask* action = f.action("x", f.p->task());
    VLMContext* tag = f.tag("t");
    f.settle();
    // The folder argument does not limit the search: a1 lies in A but is found when asking with C,
    // and B is found from the top level.
    EXPECT_EQ(VLMFolderChildProjectWithUniqueID(&f.context, f.c, f.a1->persistentIdentifier()), f.a1);
    EXPECT_EQ(VLMFolderChildFolderWithUniqueID(&f.context, nullptr, f.b->persistentIdentifier()), f.b);

    struct Case {
        QString identifier;
        // Tells two kinds of null apart. An identifier that belongs to an action or a tag is found
        // but is no section, so the result holds a null pointer; an unknown identifier gives no
        // result at all, and an error.
        bool found;
        TDOObject* expected;
    };
    const Case cases[] = {
        {f.b->persistentIdentifier(), true, f.b},
        {f.q->persistentIdentifier(), true, f.q},
        {action->persistentIdentifier(), true, nullptr},
        {tag->persistentIdentifier(), true, nullptr},
        {QStringLiteral("nobody"), false, nullptr},
    };
    for (const Case& k : cases) {
        platform::Error error;
        const std::optional<TDOObject*> result = VLMFolderChildSectionWithUniqueID(&f.context, f.a, k.identifier, &error);
        EXPECT_EQ(result.has_value(), k.found) << k.identifier.toStdString();
        // The optional must be tested before it is dereferenced. A null section inside it still
        // counts as a result and takes this branch.
        if (result) {
            EXPECT_EQ(*result, k.expected) << k.identifier.toStdString();
        } else {
            EXPECT_EQ(error.domain(), TDOErrorDomain);
            EXPECT_EQ(error.code(), TDOErrorMissingObject);
        }
    }
    platform::Error error;
    // The identifier is read from the deleted object below, so this checks that the lookup no
    // longer finds an object that the test can still reach by pointer.
    f.step([&] { f.context.deleteObject(f.a1); });
    // This lookup returns a plain pointer, so null alone does not say why; the error does.
    EXPECT_EQ(VLMFolderChildProjectWithUniqueID(&f.context, nullptr, f.a1->persistentIdentifier(), &error), nullptr);
    EXPECT_EQ(error.code(), TDOErrorMissingObject);
    EXPECT_TRUE(error.userInfo().value("causedByMissingObject").toBool());
}

TEST(FolderTopSections, DropsSectionsWhoseFolderIsListedToo)
{
    Library f;
    // Two levels down, in B inside A, so that a listed folder further up than the direct parent
    // also has to cover it.
    VLMProjectInfo* deep = f.project("deep", f.b);
    f.settle();
    struct Case {
        const char* name;
        std::vector<TDOObject*> given;
        std::vector<TDOObject*> expected;
    };
    // Every enclosing folder counts, listed or not in between: deep is dropped for A even when B
    // is not given. What stays keeps the order of the input, so q, C, p is not sorted into outline
    // order, and a section given twice is returned once.
    const Case cases[] = {
        {"a folder and what is in it", {f.a1, f.a, f.b, deep}, {f.a}},
        {"a deep project under a listed folder", {deep, f.b, f.p}, {f.b, f.p}},
        {"siblings stay, in order", {f.q, f.c, f.p}, {f.q, f.c, f.p}},
        {"a project by its root action", {deep->task(), f.a}, {f.a}},
        {"twice the same", {f.c, f.c}, {f.c}},
        {"nothing", {}, {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(VLMFolder::topSectionsForSections(k.given), k.expected) << k.name;
}

} // namespace
