// Completion: the ranking of matches (a table of filters and the names they
// list, in order), the matched characters in the name's own indexes (folding
// that lengthens or shortens text, characters outside the BMP) and their XML;
// the data source's candidates, observable matches, providers, exclusions and
// copies; and making a project, folder or tag from a typed hierarchical name
// as one undo step.
#include "../StoreTestSupport.h"

#include "VellocModel/Fetching/VLMCompletionDataSource.h"
#include "VellocModel/Fetching/VLMCompletionMatching.h"
#include "VellocModel/Fetching/VLMFetchPredicates.h"
#include "VellocModel/TesselDataObjects/TDOPredicates.h"
#include "VellocModel/VLMTr.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// The names are decoded as UTF-8 into UTF-16 text, and the matched ranges checked below count in
// units of that text, not in bytes of the literal.
QString u(const char* s) { return QString::fromUtf8(s); }

// A candidate must point to an observable object, and this is the smallest one: it stands for its
// own name and needs no store or editing context.
struct Named : platform::KeyValueObservable {
    explicit Named(QString n) : name(std::move(n)) {}
    QString name;
};

// Candidates that stand for themselves, in the order given.
struct Candidates {
    // A deque keeps its elements where they are when more are added at the end, so the pointers
    // taken in the constructor stay valid. A vector could move them while growing and leave the
    // list pointing at freed memory. A copy of the whole struct would still point into the first
    // one's objects.
    std::deque<Named> objects;
    std::vector<VLMCompletionCandidate> list;
    // The object is added before its candidate, because the candidate takes the address of the
    // element just placed at the back.
    explicit Candidates(std::initializer_list<const char*> names)
    {
        for (const char* n : names) {
            objects.emplace_back(u(n));
            list.push_back({&objects.back(), u(n)});
        }
    }
};

// Keeps the order of the matches, so comparing its result with a list checks the ranking as well
// as the selection.
QStringList namesOf(const std::vector<VLMCompletionMatch>& matches)
{
    QStringList out;
    for (const VLMCompletionMatch& m : matches)
        out << m.string;
    return out;
}

// Built once and shared by the tests below, so both the objects' addresses and their positions are
// fixed. Garden, for instance, is objects[7]. A name added here joins the candidates of every
// filter in the ranking table and may change the lists expected there.
const Candidates& library()
{
    static const Candidates c{"Regards",
                              "Home : Garden : Raised Beds",
                              "Grand plans",
                              "Gardening Tools",
                              "Home : Garden",
                              "Office : Graduation gift",
                              "Errands : Hardware",
                              "Garden",
                              "Ägerisee",
                              "Telephone bill",
                              "Work : Phone",
                              "Phone calls",
                              "Call Mom"};
    return c;
}

} // namespace

TEST(CompletionMatching, RanksExactThenNameThenWordsThenAbbreviationsThenLettersInOrder)
{
    // A filter with the complete list it must give, best match first. A name missing from the list
    // must not match at all.
    struct Case {
        const char* filter;
        QStringList names;
    };
    // Some names are near misses: Grand plans and Office : Graduation gift both begin a word with
    // "g" but lack the letters of "garden" in order, so neither is listed for it. "lbil" finds
    // Telephone bill in two runs, the "l" at index 2 and "bil" from index 10.
    const Case cases[] = {
        // Exactly (shorter first), the name's beginning, a word of the path.
        {"garden", {u("Garden"), u("Home : Garden"), u("Gardening Tools"), u("Home : Garden : Raised Beds")}},
        {"GARDEN", {u("Garden"), u("Home : Garden"), u("Gardening Tools"), u("Home : Garden : Raised Beds")}},
        // The name's beginning (shorter first) before letters in order inside a word.
        {"ph", {u("Phone calls"), u("Work : Phone"), u("Telephone bill")}},
        // The name's beginning before a later word of the name.
        {"call", {u("Call Mom"), u("Phone calls")}},
        // Every word of the filter begins a word of the hierarchical name.
        {"ho ga", {u("Home : Garden"), u("Home : Garden : Raised Beds")}},
        {"ga ho", {u("Home : Garden"), u("Home : Garden : Raised Beds")}},
        // Components typed with colons, blanks aside: exactly, then as words.
        {"home:garden", {u("Home : Garden"), u("Home : Garden : Raised Beds")}},
        // An abbreviation of the name, from its first letter.
        {"gt", {u("Gardening Tools"), u("Office : Graduation gift")}},
        {"rb", {u("Home : Garden : Raised Beds")}},
        // Accents and case never count.
        {"AGERI", {u("Ägerisee")}},
        {"ägerisee", {u("Ägerisee")}},
        // Letters in order anywhere, in as few runs as possible.
        {"lbil", {u("Telephone bill")}},
        {"xyz", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(namesOf(VLMCompletionMatching::matchesFromCandidates(library().list, u(c.filter))), c.names) << c.filter;
}

TEST(CompletionMatching, ScoresOrderTheKindsAndAnEmptyFilterListsAllOnlyWhenAsked)
{
    // Four of the thirteen candidates match: Garden, Home : Garden, Gardening Tools and Home :
    // Garden : Raised Beds, in that order.
    const auto matches = VLMCompletionMatching::matchesFromCandidates(library().list, u("garden"));
    ASSERT_EQ(matches.size(), 4u);
    // Exact, exact, the name's beginning, words of the path: each kind in its own band.
    EXPECT_EQ(matches[0].score / VLMCompletionScoreKindStep, 5);
    // Dividing by the step leaves the kind of the match. Home : Garden is as exact as Garden
    // because its last component is the whole filter.
    EXPECT_EQ(matches[1].score / VLMCompletionScoreKindStep, 5);
    // Both lie in band 5, so the part of the score below the step decides: the shorter Garden (6
    // characters) beats Home : Garden (13).
    EXPECT_GT(matches[0].score, matches[1].score);
    EXPECT_EQ(matches[2].score / VLMCompletionScoreKindStep, 4);
    EXPECT_EQ(matches[3].score / VLMCompletionScoreKindStep, 2);
    // The match carries the candidate's own object. It was given eighth and comes first, so the
    // order here is the ranking and not the order of the candidates.
    EXPECT_EQ(matches[0].object, &library().objects[7]);

    // A filter of blanks alone counts as empty. With the default options it lists every candidate
    // unranked, with score 0 and no ranges.
    const auto all = VLMCompletionMatching::matchesFromCandidates(library().list, u("  "));
    ASSERT_EQ(all.size(), library().list.size());
    EXPECT_EQ(all.front().string, u("Regards")); // in the order given
    EXPECT_EQ(all.front().score, 0);
    EXPECT_TRUE(all.front().matchedRanges.isEmpty());
    // With options 0 the same kind of empty filter gives nothing, which is the behaviour a list
    // that starts out blank needs.
    EXPECT_TRUE(VLMCompletionMatching::matchesFromCandidates(library().list, QString(), 0).empty());
}

TEST(CompletionMatching, MatchedRangesAreTheNamesOwnCharacters)
{
    // Each range is a start and a length in UTF-16 units of the name as written. Matching works on
    // folded text, so its positions must be mapped back before they can mark the name.
    struct Case {
        const char* name;
        const char* filter;
        QList<VLMCompletionMatchRange> ranges;
        const char* xml;
    };
    // In the plain case "gar" starts at index 7 of Home : Garden, after "Home : ". The ligature
    // row matches three folded letters in two characters, giving {0, 2}. In the row with the
    // combining accent, e, accent and c are three units, giving {0, 3}. In R&D <Lab>, Lab is at
    // index 5 of the name but at 12 of the escaped text, so the ranges must be applied to the name
    // and the pieces escaped afterwards.
    const Case cases[] = {
        {"Home : Garden", "gar", {{7, 3}}, "Home : <span class=\"match\">Gar</span>den"},
        {"Home : Garden", "ho ga", {{0, 2}, {7, 2}}, "<span class=\"match\">Ho</span>me : <span class=\"match\">Ga</span>rden"},
        {"Home : Garden", "home : garden", {{0, 4}, {7, 6}},
         "<span class=\"match\">Home</span> : <span class=\"match\">Garden</span>"},
        {"Gardening Tools", "gt", {{0, 1}, {10, 1}}, "<span class=\"match\">G</span>ardening <span class=\"match\">T</span>ools"},
        // A ligature folds to two letters: matching either marks the whole ligature.
        {"ﬁnance", "fin", {{0, 2}}, "<span class=\"match\">ﬁn</span>ance"},
        {"Proﬁt", "prof", {{0, 4}}, "<span class=\"match\">Proﬁ</span>t"},
        // A mark folded away belongs to the letter before it.
        {"e\u0301clair", "ec", {{0, 3}}, "<span class=\"match\">e\u0301c</span>lair"},
        // Outside the BMP: two UTF-16 units.
        {"🎉 Party", "party", {{3, 5}}, "🎉 <span class=\"match\">Party</span>"},
        {"R&D <Lab>", "lab", {{5, 3}}, "R&amp;D &lt;<span class=\"match\">Lab</span>&gt;"},
    };
    for (const Case& c : cases) {
        // A single candidate leaves ranking out of it. The object lives until the end of this
        // pass, as long as the matches that point to it.
        Candidates one{c.name};
        const auto matches = VLMCompletionMatching::matchesFromCandidates(one.list, u(c.filter));
        // An assertion rather than an expectation, because the next lines read matches[0], which
        // does not exist when nothing matched.
        ASSERT_EQ(matches.size(), 1u) << c.name << " / " << c.filter;
        EXPECT_EQ(matches[0].matchedRanges, c.ranges) << c.name << " / " << c.filter;
        // An empty class name falls back to "match", the class written in the expected XML.
        EXPECT_EQ(matches[0].xmlStringWithMatchingSpanClass(QString()), u(c.xml)) << c.name << " / " << c.filter;
    }
    Candidates one{"Garden"};
    // "den" begins no word of Garden, so this is a match of letters inside a word: the range is
    // {3, 3}.
    const auto m = VLMCompletionMatching::matchesFromCandidates(one.list, u("den"));
    ASSERT_EQ(m.size(), 1u);
    // The class name goes inside a quoted attribute, so its own quotation marks must be escaped or
    // they would end the attribute early.
    EXPECT_EQ(m[0].xmlStringWithMatchingSpanClass(u("hit \"x\"")), u("Gar<span class=\"hit &quot;x&quot;\">den</span>"));
    EXPECT_EQ(m[0].matchedText(), u("den"));
}

namespace {

// A store with folders, projects and tags of every state.
struct CompletionDatabase {
    // The order of these members matters. The store is made from the package and the context is
    // taken from the store, so each must be declared after what it uses. Destruction runs
    // backwards, so the store goes before the undo manager it was given and before its package.
    storetest::Package package;
    platform::UndoManager undo;
    std::unique_ptr<VLMXMLDataStore> store = package.create();
    VLMEditingContext* context = store->editingContext();
    VLMFolder *work = nullptr, *old = nullptr;
    VLMProjectInfo *acme = nullptr, *garden = nullptr, *done = nullptr, *archived = nullptr;
    VLMContext *home = nullptr, *phone = nullptr, *waiting = nullptr, *gone = nullptr;

    CompletionDatabase()
    {
        // Without grouping by event, the groups opened by hand are the undo steps, and a test can
        // say exactly how many there are.
        undo.setGroupsByEvent(false);
        store->setUndoManager(&undo);
        step([&] {
            work = newFolder(u("Work"), nullptr);
            old = newFolder(u("Old"), nullptr);
            // The date hidden is what makes the folder count as dropped, and with it the Archive
            // project placed inside it.
            old->setDateHidden(package.clock.now);
            acme = newProject(u("Acme launch"), work);
            garden = newProject(u("Garden"), nullptr);
            done = newProject(u("Garage sale"), nullptr);
            done->setStatus(VLMStatusDone);
            archived = newProject(u("Archive"), old);
            home = newTag(u("Home"), nullptr);
            phone = newTag(u("Phone"), home);
            waiting = newTag(u("Waiting"), nullptr);
            // Inactive is on hold, not dropped: Waiting is still offered, while Gone, dropped two
            // lines further on, is not.
            waiting->setStatus(VLMStatusInactive);
            gone = newTag(u("Gone"), nullptr);
            gone->setStatus(VLMStatusDropped);
        });
        // The fixture itself must not be undoable. Later checks that nothing can be undone, or
        // that two undos empty the stack, depend on starting from an empty one.
        undo.removeAllActions();
    }
    // Runs the edit as one undo group and then has the context process the changes, so that what a
    // test reads next reflects the edit.
    template <typename F>
    void step(F&& edit)
    {
        undo.beginUndoGrouping();
        edit();
        undo.endUndoGrouping();
        context->processPendingChanges();
    }
    // The cast relies on the entity name deciding the class of the new object, so the two must be
    // changed together. Under a parent, the rank is taken before the folder becomes its child, so
    // it is the place after the children already there. Ranks therefore follow the order of
    // creation, which the outline order tests expect.
    VLMFolder* newFolder(const QString& name, VLMFolder* parent)
    {
        auto* f = static_cast<VLMFolder*>(context->insertNewObjectForEntityForName(VLMFolderEntityName));
        f->setName(name);
        f->setRank(context->rankAfterLastChild(parent, VLMFolderEntityName));
        f->setParent(parent);
        return f;
    }
    // A project's name belongs to its task, so it is set there and not on the project info.
    VLMProjectInfo* newProject(const QString& name, VLMFolder* folder)
    {
        VLMProjectInfo* p = VLMProjectInfo::addProjectAtEndOfFolder(folder, context);
        p->task()->setName(name);
        return p;
    }
    // Follows the same order as for folders: the rank is asked for first and the parent set last,
    // which puts Phone below Home and leaves the other tags after it.
    VLMContext* newTag(const QString& name, VLMContext* parent)
    {
        auto* t = static_cast<VLMContext*>(context->insertNewObjectForEntityForName(VLMContextEntityName));
        t->setName(name);
        t->setRank(context->rankAfterLastChild(parent, VLMContextEntityName));
        t->setParent(parent);
        return t;
    }
};

QStringList matchNames(const VLMCompletionDataSource& source)
{
    return namesOf(source.completionMatches());
}

} // namespace

TEST(CompletionDataSource, OffersWhatCanBeAssignedInOutlineOrder)
{
    CompletionDatabase d;
    VLMCompletionDataSource tags(d.store.get(), {VLMContextEntityName});
    EXPECT_EQ(matchNames(tags), (QStringList{u("Home"), u("Home : Phone"), u("Waiting")})); // dropped left out
    VLMCompletionDataSource projects(d.store.get(), {VLMProjectInfoEntityName});
    EXPECT_EQ(matchNames(projects), (QStringList{u("Work : Acme launch"), u("Garden")})); // not done, not in a dropped folder
    // The match of a project carries the project info and not its task, although the name shown is
    // built from the folder path and the task's name.
    EXPECT_EQ(projects.completionMatches().front().object, d.acme);
    // The candidates come entity by entity in the order passed here, folders before tags, and in
    // outline order within each. The dropped folder Old is left out.
    VLMCompletionDataSource both(d.store.get(), {VLMFolderEntityName, VLMContextEntityName});
    EXPECT_EQ(matchNames(both), (QStringList{u("Work"), u("Home"), u("Home : Phone"), u("Waiting")}));

    both.setFilterString(u("ph"));
    EXPECT_EQ(matchNames(both), QStringList{u("Home : Phone")});
    both.setFilterOptions(0);
    both.setFilterString(QString());
    EXPECT_TRUE(both.completionMatches().empty()); // Quick Open starts empty

    // This source still has its default options and no filter, so it lists all three tags.
    // Changing the options of the other source did not touch it.
    const QVariantList dictionaries = tags.completionMatchDictionaries();
    ASSERT_EQ(dictionaries.size(), 3);
    const QVariantMap first = dictionaries.front().toMap();
    // The dictionary holds both the tag itself and the whole match, so a list can show the text
    // and still hand back the object.
    EXPECT_EQ(platform::keyValueObjectFromVariant(first.value(VLMCompletionObjectKey)), d.home);
    EXPECT_EQ(first.value(VLMCompletionMatchKey).value<VLMCompletionMatch>().string, u("Home"));
}

TEST(CompletionDataSource, MatchesFollowTheFilterAndTheDatabaseAndAreObservable)
{
    CompletionDatabase d;
    VLMCompletionDataSource tags(d.store.get(), {VLMContextEntityName});
    int heard = 0;
    QStringList seen;
    // The callback refers to the two variables above, so the token is declared after them and is
    // released before them.
    auto token = tags.addObserver(VLMCompletionDataSourceCompletionMatchesKey, platform::KeyValueObservingOptionNew,
                                  [&](const platform::KeyValueChange& change) {
                                      ++heard;
                                      // Each change brings the full new list. Clearing first
                                      // leaves the latest matches in it and not a sum of all the
                                      // lists heard.
                                      seen.clear();
                                      for (const QVariant& m : change.newValue.toList())
                                          seen << m.toMap().value(VLMCompletionMatchKey).value<VLMCompletionMatch>().string;
                                  });
    tags.setFilterString(u("pho"));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(seen, QStringList{u("Home : Phone")});

    // A rename along the path, a new tag, and its undo reach the matches.
    d.step([&] { d.home->setName(u("House")); });
    EXPECT_EQ(seen, QStringList{u("House : Phone")});
    // Photos also starts with "pho", so both tags match by the beginning of their names, and
    // Phone, being shorter, stays ahead.
    d.step([&] { d.newTag(u("Photos"), d.waiting); });
    EXPECT_EQ(seen, (QStringList{u("House : Phone"), u("Waiting : Photos")}));
    // An undo does not go through step, so the pending changes have to be processed by hand before
    // the matches are read.
    d.undo.undo();
    d.context->processPendingChanges();
    EXPECT_EQ(seen, QStringList{u("House : Phone")});
    // Closing the store empties them.
    d.store->postWillCloseNotification();
    // The observer hears a last, empty list, and the source lets go of its store, so a source kept
    // longer than the store holds no pointer to it.
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_EQ(tags.dataStore(), nullptr);
}

TEST(CompletionDataSource, ProvidersExclusionsAndCopies)
{
    CompletionDatabase d;
    Candidates perspectives{"Forecast", "Flagged", "Errands review"};
    VLMFilteredCompletionDataSource source(d.store.get(), {VLMPerspectiveEntityName, VLMContextEntityName});
    EXPECT_EQ(matchNames(source), (QStringList{u("Home"), u("Home : Phone"), u("Waiting")})); // no provider: no perspectives
    // The provider returns a copy of the list as it is when asked. The objects behind it stay in
    // perspectives, which is declared before the source and so outlives it.
    source.setCandidateProvider(VLMPerspectiveEntityName, [&] { return perspectives.list; });
    source.setFilterString(u("f"));
    // The provider gives Forecast first, but once there is a filter the ranking decides, and
    // Flagged is shorter by one letter.
    EXPECT_EQ(matchNames(source), (QStringList{u("Flagged"), u("Forecast")}));

    // Exclusion by object goes by identity: objects[1] is Flagged, whatever its name.
    source.setExcludedObjects({&perspectives.objects[1]});
    EXPECT_EQ(matchNames(source), QStringList{u("Forecast")});
    source.setFilterString(QString());
    // The predicate adds to the excluded objects and does not replace them: Flagged stays out and
    // Waiting, which is on hold, now goes too. The perspectives have no such status and are kept.
    source.setExcludedObjectsPredicate(TDOKeyPathEqualToValuePredicate(VLMEffectiveStatusKey, VLMStatusInactive));
    EXPECT_EQ(matchNames(source), (QStringList{u("Forecast"), u("Errands review"), u("Home"), u("Home : Phone")}));

    // A copy keeps the store, entities, provider, filter and exclusions, and then goes its own way.
    source.setFilterString(u("e"));
    const QStringList before = matchNames(source);
    std::unique_ptr<VLMCompletionDataSource> copy = source.copy();
    // The copy is returned as the base type, so the cast checks that it is still the filtering
    // kind, without which the exclusions would be lost.
    EXPECT_NE(dynamic_cast<VLMFilteredCompletionDataSource*>(copy.get()), nullptr);
    EXPECT_EQ(matchNames(*copy), before);
    copy->setFilterString(u("home"));
    EXPECT_EQ(matchNames(*copy), (QStringList{u("Home"), u("Home : Phone")}));
    EXPECT_EQ(matchNames(source), before);

    perspectives.list.pop_back();
    // The list is a plain vector that tells nobody of a change, so the source must be told to ask
    // its provider again.
    source.invalidateCandidates();
    EXPECT_FALSE(matchNames(source).contains(u("Errands review")));
}

TEST(CompletionDataSource, TypedNamesAndWhoCanMakeThem)
{
    CompletionDatabase d;
    VLMCompletionDataSource tags(d.store.get(), {VLMContextEntityName});
    // The typed text is split at colons, each part trimmed, empty parts dropped and the rest
    // joined with " : ". So " A : : B " becomes A : B, and a lone colon leaves nothing. Letter
    // case is kept as typed.
    const std::pair<const char*, const char*> names[] = {
        {"work:  phone", "work : phone"}, {" A : : B ", "A : B"}, {"Plain", "Plain"}, {" : ", ""}, {"", ""}};
    for (const auto& [typed, made] : names)
        EXPECT_EQ(tags.hierarchicalNameFromUserInputString(u(typed)), u(made)) << typed;

    EXPECT_TRUE(tags.canCreateItems());
    EXPECT_TRUE(VLMCompletionDataSource(d.store.get(), {VLMProjectInfoEntityName}).canCreateItems());
    EXPECT_TRUE(VLMCompletionDataSource(d.store.get(), {VLMFolderEntityName}).canCreateItems());
    // With two entities it would be unclear which kind a typed name should make, so a source
    // creates only when it has exactly one that can be made.
    VLMCompletionDataSource two(d.store.get(), {VLMProjectInfoEntityName, VLMContextEntityName});
    EXPECT_FALSE(two.canCreateItems());
    EXPECT_FALSE(VLMCompletionDataSource(d.store.get(), {VLMPerspectiveEntityName}).canCreateItems());
    EXPECT_FALSE(VLMCompletionDataSource(nullptr, {VLMContextEntityName}).canCreateItems());

    platform::Error error;
    EXPECT_EQ(two.insertNewObjectForHierarchicalName(u("X"), &error), nullptr);
    EXPECT_EQ(error.code(), VLMErrorRefusedInsertion);
    // A name with no parts left after the split is refused with the same code as a source that
    // cannot create.
    EXPECT_EQ(tags.insertNewObjectForHierarchicalName(u(" : "), &error), nullptr);
    EXPECT_EQ(error.code(), VLMErrorRefusedInsertion);
    // The permission is asked again at each call: the same source that could create a moment ago
    // now refuses, with a code of its own.
    d.store->setReadOnly(true);
    EXPECT_FALSE(tags.canCreateItems());
    EXPECT_EQ(tags.insertNewObjectForHierarchicalName(u("New"), &error), nullptr);
    EXPECT_EQ(error.code(), VLMErrorReadOnly);
    EXPECT_FALSE(d.undo.canUndo()); // nothing was made
}

TEST(CompletionDataSource, MakesTagsByHierarchicalNameInOneUndoStep)
{
    CompletionDatabase d;
    VLMCompletionDataSource tags(d.store.get(), {VLMContextEntityName});
    // Taken before anything is made, this is the number both the creation and the undo are
    // measured against.
    const qsizetype before = qsizetype(d.context->registeredObjectCount(VLMContextEntityName));

    // "home" is the tag Home (letter case aside); Garden and Beds are new, at the end of their parents.
    auto* beds = dynamic_cast<VLMContext*>(tags.insertNewObjectForHierarchicalName(u("home : Garden:Beds")));
    ASSERT_NE(beds, nullptr);
    EXPECT_EQ(beds->hierarchicalName(), u("Home : Garden : Beds"));
    ASSERT_NE(beds->parent(), nullptr);
    EXPECT_EQ(beds->parent()->parent(), d.home);
    // A new tag goes after its siblings, so Garden follows Phone below Home.
    EXPECT_EQ(d.home->childTags().back(), beds->parent());
    EXPECT_EQ(qsizetype(d.context->registeredObjectCount(VLMContextEntityName)), before + 2);
    EXPECT_EQ(d.undo.undoActionName(), VLMTr::tr("New Tag"));

    // A name already offered is that tag: nothing new, no undo step.
    EXPECT_EQ(tags.insertNewObjectForHierarchicalName(u("HOME : garden : beds")), beds);
    // A dropped tag is not built on: a new "Gone" is made beside it.
    auto* below = dynamic_cast<VLMContext*>(tags.insertNewObjectForHierarchicalName(u("Gone : Later")));
    ASSERT_NE(below, nullptr);
    EXPECT_NE(below->parent(), d.gone);
    EXPECT_EQ(below->parent()->name(), u("Gone"));

    // Two undos take back two calls that made two tags each. The call in between found an existing
    // tag, so it left no step for an undo to land on.
    d.undo.undo(); // Gone : Later
    d.undo.undo(); // Garden : Beds, both at once
    d.context->processPendingChanges();
    EXPECT_EQ(qsizetype(d.context->registeredObjectCount(VLMContextEntityName)), before);
    EXPECT_TRUE(d.home->childTags() == std::vector<VLMContext*>{d.phone});
    EXPECT_FALSE(d.undo.canUndo());
}

TEST(CompletionDataSource, MakesProjectsAndFoldersAlongAFolderPath)
{
    CompletionDatabase d;
    VLMCompletionDataSource projects(d.store.get(), {VLMProjectInfoEntityName});
    // All parts but the last are folders: Work is found despite the small letter, Clients is made
    // in it, and Beta becomes the project.
    auto* project = dynamic_cast<VLMProjectInfo*>(projects.insertNewObjectForHierarchicalName(u("work : Clients : Beta")));
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->task()->name(), u("Beta"));
    ASSERT_NE(project->folder(), nullptr);
    EXPECT_EQ(project->folder()->name(), u("Clients"));
    EXPECT_EQ(project->folder()->parent(), d.work);
    // The path shows the name of the folder found, Work, and not the "work" that was typed.
    EXPECT_EQ(project->task()->hierarchicalName(), u("Work : Clients : Beta"));
    EXPECT_EQ(d.undo.undoActionName(), VLMTr::tr("New Project"));
    // A project in a dropped folder is not offered, so the same name makes a new folder.
    auto* again = dynamic_cast<VLMProjectInfo*>(projects.insertNewObjectForHierarchicalName(u("Old : Archive")));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, d.archived);
    EXPECT_NE(again->folder(), d.old);
    // Garden is already offered, so it is returned as it is and adds no undo step. That is why
    // three undos are enough below, although four names have been typed by then.
    EXPECT_EQ(projects.insertNewObjectForHierarchicalName(u("Garden")), d.garden);

    VLMCompletionDataSource folders(d.store.get(), {VLMFolderEntityName});
    auto* folder = dynamic_cast<VLMFolder*>(folders.insertNewObjectForHierarchicalName(u("Work : Clients : Gamma")));
    ASSERT_NE(folder, nullptr);
    // The folder Clients made by the first call is found again, so Gamma goes into it and not into
    // a second Clients.
    EXPECT_EQ(folder->parent(), project->folder());
    EXPECT_EQ(d.undo.undoActionName(), VLMTr::tr("New Folder"));

    // From the newest back: the folder Gamma, then the new Old with its Archive, then Clients with
    // Beta.
    d.undo.undo();
    d.undo.undo();
    d.undo.undo();
    d.context->processPendingChanges();
    EXPECT_TRUE(project->hasBeenDeletedOrInvalidated());
    EXPECT_TRUE(d.work->childFolders().empty());
    // Work and Old from the fixture remain. Clients, Gamma and the second Old are gone.
    EXPECT_EQ(d.context->registeredObjectCount(VLMFolderEntityName), 2u);
}
