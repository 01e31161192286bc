#include "Platform/KeyValueObserving.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <vector>

using namespace platform;

namespace {

// A small model object: plain values by key, a related child object, and
// derived keys: "title" from "name", "summary" from "title" and "child.name".
class Item : public KeyValueObservable {
public:
    explicit Item(const QString& name = {}) { values[QStringLiteral("name")] = name; }

    QVariant valueForKey(const QString& key) const override
    {
        if (key == u"child")
            return keyValueObjectVariant(child);
        if (key == u"title")
            return values.value(QStringLiteral("name")).toString().toUpper();
        if (key == u"summary")
            return valueForKey(QStringLiteral("title")).toString() + u'/'
                + valueForKeyPath(QStringLiteral("child.name")).toString();
        return values.value(key);
    }
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override
    {
        if (key == u"title")
            return {QStringLiteral("name")};
        if (key == u"summary")
            return {QStringLiteral("title"), QStringLiteral("child.name")};
        if (key == u"ping") // a dependency cycle must not hang registration
            return {QStringLiteral("pong")};
        if (key == u"pong")
            return {QStringLiteral("ping")};
        return {};
    }

    void set(const QString& key, const QVariant& value)
    {
        willChangeValueForKey(key);
        values[key] = value;
        didChangeValueForKey(key);
    }
    void setChild(Item* item)
    {
        willChangeValueForKey(QStringLiteral("child"));
        child = item;
        didChangeValueForKey(QStringLiteral("child"));
    }

    QVariantMap values;
    Item* child = nullptr;
};

QString describe(const KeyValueChange& c)
{
    QString s = c.isPrior ? QStringLiteral("prior") : QStringLiteral("change");
    if (c.kind != KeyValueChangeKind::Setting)
        s += QStringLiteral(" kind=%1").arg(int(c.kind));
    if (c.oldValue.isValid())
        s += QStringLiteral(" old=") + c.oldValue.toString();
    if (c.newValue.isValid())
        s += QStringLiteral(" new=") + c.newValue.toString();
    return s;
}

// Records every call as a line of text.
struct Recorder {
    QStringList calls;
    KeyValueObservable::Callback callback()
    {
        return [this](const KeyValueChange& c) { calls << describe(c); };
    }
};

} // namespace

TEST(KeyValueObserving, OptionsShapeWhatTheObserverHears)
{
    struct Case {
        unsigned options;
        QStringList expected;
    };
    const Case cases[] = {
        {0, {"change"}},
        {KeyValueObservingOptionNew, {"change new=b"}},
        {KeyValueObservingOptionOld, {"change old=a"}},
        {KeyValueObservingOptionNew | KeyValueObservingOptionOld, {"change old=a new=b"}},
        {KeyValueObservingOptionPrior, {"prior old=a", "change"}},
        {KeyValueObservingOptionPrior | KeyValueObservingOptionOld | KeyValueObservingOptionNew,
         {"prior old=a", "change old=a new=b"}},
        {KeyValueObservingOptionInitial, {"change", "change"}},
        {KeyValueObservingOptionInitial | KeyValueObservingOptionNew, {"change new=a", "change new=b"}},
    };
    for (const Case& c : cases) {
        Item item(QStringLiteral("a"));
        Recorder r;
        auto token = item.addObserver(QStringLiteral("name"), c.options, r.callback());
        item.set(QStringLiteral("name"), QStringLiteral("b"));
        item.set(QStringLiteral("other"), 1); // another key: not heard
        EXPECT_EQ(r.calls, c.expected) << "options " << c.options;
    }
}

TEST(KeyValueObserving, NestedBracketsNotifyOnceWithTheOuterOldValue)
{
    Item item(QStringLiteral("a"));
    Recorder direct, derived;
    const unsigned all = KeyValueObservingOptionNew | KeyValueObservingOptionOld | KeyValueObservingOptionPrior;
    auto t1 = item.addObserver(QStringLiteral("name"), all, direct.callback());
    auto t2 = item.addObserver(QStringLiteral("title"), all, derived.callback());

    item.willChangeValueForKey(QStringLiteral("name"));
    item.values[QStringLiteral("name")] = QStringLiteral("b");
    item.set(QStringLiteral("name"), QStringLiteral("c")); // nested bracket for the same key
    EXPECT_EQ(direct.calls, QStringList{"prior old=a"});
    item.didChangeValueForKey(QStringLiteral("name"));
    EXPECT_EQ(direct.calls, (QStringList{"prior old=a", "change old=a new=c"}));
    EXPECT_EQ(derived.calls, (QStringList{"prior old=A", "change old=A new=C"}));

    // A did that no will opened (the observer came in between) is not reported.
    item.willChangeValueForKey(QStringLiteral("name"));
    Recorder late;
    auto t3 = item.addObserver(QStringLiteral("name"), KeyValueObservingOptionNew, late.callback());
    item.didChangeValueForKey(QStringLiteral("name"));
    item.didChangeValueForKey(QStringLiteral("name")); // stray did: ignored by everyone
    EXPECT_TRUE(late.calls.isEmpty());
    EXPECT_EQ(direct.calls.size(), 4);
    item.set(QStringLiteral("name"), QStringLiteral("d"));
    EXPECT_EQ(late.calls, QStringList{"change new=d"});
}

TEST(KeyValueObserving, SetMutationKindsReachObserversOfThatKeyOnly)
{
    class Tagged : public Item {
    public:
        QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override
        {
            return key == u"tagCount" ? QStringList{QStringLiteral("tags")} : Item::keyPathsForValuesAffectingValueForKey(key);
        }
    } item;
    Recorder tags, count;
    auto t1 = item.addObserver(QStringLiteral("tags"), KeyValueObservingOptionPrior, tags.callback());
    auto t2 = item.addObserver(QStringLiteral("tagCount"), 0, count.callback());
    for (auto kind : {KeyValueChangeKind::Insertion, KeyValueChangeKind::Removal, KeyValueChangeKind::Replacement}) {
        item.willChange(kind, QStringLiteral("tags"));
        item.didChange(kind, QStringLiteral("tags"));
    }
    EXPECT_EQ(tags.calls, (QStringList{"prior kind=2", "change kind=2", "prior kind=3", "change kind=3",
                                       "prior kind=4", "change kind=4"}));
    // A derived key reports a plain setting.
    EXPECT_EQ(count.calls, (QStringList{"change", "change", "change"}));
}

// Set mutations report their kind and the objects that actually come or go,
// read from the value before the change; plain settings carry no objects.
TEST(KeyValueObserving, SetMutationsReportTheirKindAndTheChangedObjects)
{
    Item a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c"));
    const QVariant va = keyValueObjectVariant(&a), vb = keyValueObjectVariant(&b), vc = keyValueObjectVariant(&c);
    struct Case {
        const char* name;
        KeyValueSetMutationKind mutation;
        QVariantList before;
        QVariantList objects;
        QVariantList after;
        KeyValueChangeKind kind;
        QVariantList changed;
    };
    const Case cases[] = {
        {"union adds only new objects", KeyValueSetMutationKind::Union, {va}, {va, vb}, {va, vb},
         KeyValueChangeKind::Insertion, {vb}},
        {"minus removes only held objects", KeyValueSetMutationKind::Minus, {va, vb}, {vb, vc}, {va},
         KeyValueChangeKind::Removal, {vb}},
        {"intersect removes what is not kept", KeyValueSetMutationKind::Intersect, {va, vb, vc}, {vb}, {vb},
         KeyValueChangeKind::Removal, {va, vc}},
        {"set replaces: both sides", KeyValueSetMutationKind::Set, {va, vb}, {vb, vc}, {vb, vc},
         KeyValueChangeKind::Replacement, {va, vc}},
    };
    for (const Case& tc : cases) {
        Item item;
        item.values[QStringLiteral("members")] = tc.before;
        std::vector<KeyValueChange> heard;
        auto token = item.addObserver(QStringLiteral("members"), KeyValueObservingOptionPrior | KeyValueObservingOptionNew,
                                      [&](const KeyValueChange& ch) { heard.push_back(ch); });
        item.willChangeValueForKey(QStringLiteral("members"), tc.mutation, tc.objects);
        item.values[QStringLiteral("members")] = tc.after;
        item.didChangeValueForKey(QStringLiteral("members"), tc.mutation, tc.objects);
        ASSERT_EQ(heard.size(), 2u) << tc.name;
        EXPECT_TRUE(heard[0].isPrior) << tc.name;
        for (const KeyValueChange& ch : heard) {
            EXPECT_EQ(ch.kind, tc.kind) << tc.name;
            EXPECT_EQ(ch.changedObjects, tc.changed) << tc.name;
        }
        EXPECT_EQ(heard[1].newValue.toList(), tc.after) << tc.name;

        // A plain setting afterwards carries no objects.
        heard.clear();
        item.set(QStringLiteral("members"), QVariantList{});
        ASSERT_EQ(heard.size(), 2u) << tc.name;
        EXPECT_EQ(heard[1].kind, KeyValueChangeKind::Setting) << tc.name;
        EXPECT_TRUE(heard[1].changedObjects.isEmpty()) << tc.name;
    }
}

// Inside a plain bracket the outer setting wins; observers of a dependent key
// hear a setting without objects; an unobserved object does no work.
TEST(KeyValueObserving, SetMutationsNestAndReachDependentKeysAsSettings)
{
    class Counted : public Item {
    public:
        QVariant valueForKey(const QString& key) const override
        {
            if (key == u"members")
                ++reads;
            return Item::valueForKey(key);
        }
        QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override
        {
            return key == u"memberCount" ? QStringList{QStringLiteral("members")} : Item::keyPathsForValuesAffectingValueForKey(key);
        }
        mutable int reads = 0;
    };
    Item a(QStringLiteral("a"));
    const QVariantList objects{keyValueObjectVariant(&a)};
    const QString members = QStringLiteral("members");

    Counted unobserved;
    unobserved.willChangeValueForKey(members, KeyValueSetMutationKind::Union, objects);
    unobserved.didChangeValueForKey(members, KeyValueSetMutationKind::Union, objects);
    EXPECT_EQ(unobserved.reads, 0);

    Counted item;
    std::vector<KeyValueChange> direct, dependent;
    auto t1 = item.addObserver(members, 0, [&](const KeyValueChange& ch) { direct.push_back(ch); });
    auto t2 = item.addObserver(QStringLiteral("memberCount"), 0, [&](const KeyValueChange& ch) { dependent.push_back(ch); });
    item.willChangeValueForKey(members, KeyValueSetMutationKind::Union, objects);
    item.didChangeValueForKey(members, KeyValueSetMutationKind::Union, objects);
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0].kind, KeyValueChangeKind::Insertion);
    EXPECT_EQ(direct[0].changedObjects, objects);
    EXPECT_EQ(item.reads, 1); // read once for every observer
    ASSERT_EQ(dependent.size(), 1u);
    EXPECT_EQ(dependent[0].kind, KeyValueChangeKind::Setting);
    EXPECT_TRUE(dependent[0].changedObjects.isEmpty());

    direct.clear();
    item.willChangeValueForKey(members);
    item.willChangeValueForKey(members, KeyValueSetMutationKind::Minus, objects);
    item.didChangeValueForKey(members, KeyValueSetMutationKind::Minus, objects);
    item.didChangeValueForKey(members);
    ASSERT_EQ(direct.size(), 1u);
    EXPECT_EQ(direct[0].kind, KeyValueChangeKind::Setting);
    EXPECT_TRUE(direct[0].changedObjects.isEmpty());
}

TEST(KeyValueObserving, DependentKeysAreFollowedTransitivelyAndThroughPaths)
{
    Item item(QStringLiteral("a"));
    Item first(QStringLiteral("x")), second(QStringLiteral("y"));
    item.child = &first;
    Recorder r;
    auto token = item.addObserver(QStringLiteral("summary"), KeyValueObservingOptionOld | KeyValueObservingOptionNew,
                                  r.callback());
    item.set(QStringLiteral("name"), QStringLiteral("b"));  // summary ← title ← name
    first.set(QStringLiteral("name"), QStringLiteral("z")); // summary ← child.name
    item.setChild(&second);                                 // summary ← child.name through child
    first.set(QStringLiteral("name"), QStringLiteral("q")); // the old child is no longer watched
    second.set(QStringLiteral("name"), QStringLiteral("w"));
    EXPECT_EQ(r.calls, (QStringList{"change old=A/x new=B/x", "change old=B/x new=B/z", "change old=B/z new=B/y",
                                    "change old=B/y new=B/w"}));
    EXPECT_FALSE(first.hasObservers());

    Recorder cyclic;
    auto t2 = item.addObserver(QStringLiteral("ping"), 0, cyclic.callback());
    item.set(QStringLiteral("pong"), 1);
    item.set(QStringLiteral("ping"), 1);
    EXPECT_EQ(cyclic.calls.size(), 2);
}

// An item whose "title" follows "nick" instead of "name": dependent keys are
// answered per class, so objects of both kinds along one path must each be
// observed for their own.
class NickItem : public Item {
public:
    explicit NickItem(const QString& name) : Item(name) {}
    QVariant valueForKey(const QString& key) const override
    {
        return key == u"title" ? values.value(QStringLiteral("nick")) : Item::valueForKey(key);
    }
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override
    {
        return key == u"title" ? QStringList{QStringLiteral("nick")} : Item::keyPathsForValuesAffectingValueForKey(key);
    }
};

TEST(KeyValueObserving, EachObjectAlongAPathIsObservedForItsOwnClassesDependencies)
{
    Item root(QStringLiteral("r")), plain(QStringLiteral("p"));
    NickItem nick(QStringLiteral("n"));
    root.child = &plain;
    QStringList calls;
    KeyValueObservation observation(QStringList{QStringLiteral("title"), QStringLiteral("child.title")},
                                    KeyValueObservingOptionNew, [&](qsizetype path, const KeyValueChange& c) {
                                        calls << QStringLiteral("%1 %2").arg(path).arg(c.newValue.toString());
                                    });
    observation.setObject(&root);
    plain.set(QStringLiteral("name"), QStringLiteral("p2")); // child.title <- name for an Item
    root.setChild(&nick);
    nick.set(QStringLiteral("name"), QStringLiteral("ignored")); // a NickItem's title does not follow it
    nick.set(QStringLiteral("nick"), QStringLiteral("k"));
    root.setChild(&plain); // and back: the Item's dependencies again
    nick.set(QStringLiteral("nick"), QStringLiteral("ignored"));
    plain.set(QStringLiteral("name"), QStringLiteral("p3"));
    EXPECT_EQ(calls, (QStringList{"1 P2", "1 ", "1 k", "1 P2", "1 P3"}));

    // The observation moved between roots of the two classes.
    calls.clear();
    observation.setObject(&nick);
    nick.set(QStringLiteral("name"), QStringLiteral("ignored"));
    nick.set(QStringLiteral("nick"), QStringLiteral("k2"));
    observation.setObject(&root);
    root.set(QStringLiteral("nick"), QStringLiteral("ignored"));
    root.set(QStringLiteral("name"), QStringLiteral("r2"));
    EXPECT_EQ(calls, (QStringList{"0 k2", "0 R2"}));
    EXPECT_FALSE(nick.hasObservers());
}

TEST(KeyValueObserving, KeyPathsRetargetWhenAnIntermediateChanges)
{
    Item root, a(QStringLiteral("a")), b(QStringLiteral("b")), leaf1(QStringLiteral("one")),
        leaf2(QStringLiteral("two"));
    root.child = &a;
    a.child = &leaf1;
    b.child = &leaf2;
    Recorder r;
    auto token = root.addObserver(QStringLiteral("child.child.name"),
                                  KeyValueObservingOptionOld | KeyValueObservingOptionNew, r.callback());
    EXPECT_TRUE(leaf1.hasObservers());
    leaf1.set(QStringLiteral("name"), QStringLiteral("one'"));
    root.setChild(&b);
    EXPECT_FALSE(a.hasObservers()); // the old intermediate and everything below it are let go
    EXPECT_FALSE(leaf1.hasObservers());
    leaf1.set(QStringLiteral("name"), QStringLiteral("ignored"));
    a.setChild(&leaf2);
    leaf2.set(QStringLiteral("name"), QStringLiteral("two'"));
    b.setChild(nullptr);
    EXPECT_FALSE(leaf2.hasObservers());
    EXPECT_EQ(r.calls, (QStringList{"change old=one new=one'", "change old=one' new=two", "change old=two new=two'",
                                    "change old=two'"}));
    EXPECT_EQ(root.valueForKeyPath(QStringLiteral("child.child.name")), QVariant());
    EXPECT_EQ(root.valueForKeyPath(QStringLiteral("child.name.x")), QVariant()); // a string is not an object

    token.reset();
    EXPECT_FALSE(root.hasObservers()); // back to the one null pointer
    EXPECT_FALSE(b.hasObservers());
}

TEST(KeyValueObserving, TokensRemovedDuringAChangeAreNeverCalledAgain)
{
    Item item(QStringLiteral("a"));
    ObservationToken first, second, self, added;
    QStringList calls;
    first = item.addObserver(QStringLiteral("name"), KeyValueObservingOptionPrior, [&](const KeyValueChange& c) {
        calls << (c.isPrior ? "first prior" : "first");
        if (c.isPrior)
            second.reset(); // removed between the prior and the change
        else if (!added.isActive())
            added = item.addObserver(QStringLiteral("name"), 0, [&](const KeyValueChange&) { calls << "added"; });
    });
    second = item.addObserver(QStringLiteral("name"), KeyValueObservingOptionPrior, [&](const KeyValueChange& c) {
        calls << (c.isPrior ? "second prior" : "second");
    });
    self = item.addObserver(QStringLiteral("name"), 0, [&, label = QStringLiteral("self")](const KeyValueChange&) {
        self.reset(); // releases the callback that is running
        calls << label; // which must still be whole
    });
    item.set(QStringLiteral("name"), QStringLiteral("b"));
    // The observer added during the change did not see its will: it starts with the next change.
    EXPECT_EQ(calls, (QStringList{"first prior", "first", "self"}));
    calls.clear();
    item.set(QStringLiteral("name"), QStringLiteral("c"));
    EXPECT_EQ(calls, (QStringList{"first prior", "first", "added"}));
}

TEST(KeyValueObserving, ObservationsEndWithTheObservedObject)
{
    QStringList calls;
    ObservationToken rootToken, pathToken, survivor;
    {
        auto item = std::make_unique<Item>(QStringLiteral("a"));
        rootToken = item->addObserver(QStringLiteral("name"), 0, [&](const KeyValueChange&) { calls << "root"; });
        item->set(QStringLiteral("name"), QStringLiteral("b"));
    }
    rootToken.reset(); // the object is gone: the token does nothing

    // An intermediate destroyed in the middle of a change does not leave the observation stuck.
    Item root;
    auto child = std::make_unique<Item>(QStringLiteral("c"));
    root.child = child.get();
    pathToken = root.addObserver(QStringLiteral("child.name"), KeyValueObservingOptionNew,
                                 [&](const KeyValueChange& c) { calls << "path " + c.newValue.toString(); });
    child->willChangeValueForKey(QStringLiteral("name"));
    child.reset();
    root.child = nullptr; // the owner forgets it without telling; then tells about the next one
    Item next(QStringLiteral("n"));
    root.setChild(&next);
    next.set(QStringLiteral("name"), QStringLiteral("m"));

    // An observer that destroys the object inside the change: later observers of it are not called.
    auto doomed = std::make_unique<Item>(QStringLiteral("d"));
    auto killer = doomed->addObserver(QStringLiteral("name"), 0, [&](const KeyValueChange&) {
        calls << "killer";
        doomed.reset();
    });
    survivor = doomed->addObserver(QStringLiteral("name"), 0, [&](const KeyValueChange&) { calls << "after"; });
    doomed->willChangeValueForKey(QStringLiteral("name"));
    Item* raw = doomed.get();
    raw->didChangeValueForKey(QStringLiteral("name"));
    EXPECT_FALSE(doomed);
    EXPECT_EQ(calls, (QStringList{"root", "path n", "path m", "killer"}));
}

TEST(KeyValueObserving, InvalidKeyPathsGiveInertTokens)
{
    Item item;
    for (const char* path : {"", ".", "a.", ".a", "a..b"}) {
        auto token = item.addObserver(QString::fromLatin1(path), KeyValueObservingOptionInitial,
                                      [](const KeyValueChange&) { ADD_FAILURE() << "called"; });
        EXPECT_FALSE(token.isActive()) << path;
    }
    EXPECT_FALSE(item.hasObservers());
    EXPECT_EQ(keyValueObjectFromVariant(QVariant(42)), nullptr);
    EXPECT_EQ(keyValueObjectFromVariant(keyValueObjectVariant(&item)), &item);
    EXPECT_FALSE(keyValueObjectVariant(nullptr).isValid());
}

// A row lets go of forty observations of one object at a time; the object's
// lists are tidied in bulk, so what is left must keep hearing each change
// once, nothing ended may be heard again, and the last one ending gives the
// object (and the child its paths went through) back its unobserved state.
TEST(KeyValueObserving, ManyObservationsOfOneObjectEndInAnyOrder)
{
    Item child(QStringLiteral("c"));
    Item item(QStringLiteral("a"));
    item.child = &child;
    const QStringList paths{QStringLiteral("name"), QStringLiteral("title"), QStringLiteral("summary"),
                            QStringLiteral("child.name")};
    constexpr int Count = 40;
    std::vector<int> heard(Count, 0);
    std::vector<ObservationToken> tokens;
    for (int i = 0; i < Count; ++i)
        tokens.push_back(item.addObserver(paths[i % paths.size()], 0, [&heard, i](const KeyValueChange&) { ++heard[size_t(i)]; }));
    auto expectHeard = [&](const char* step, const std::vector<bool>& ended, int changeOfName, int changeOfChild) {
        for (int i = 0; i < Count; ++i) {
            const QString& path = paths[i % paths.size()];
            const bool hearsName = path != u"child.name";
            const bool hearsChild = path == u"summary" || path == u"child.name";
            const int expected = ended[size_t(i)] ? heard[size_t(i)]
                                                  : (hearsName ? changeOfName : 0) + (hearsChild ? changeOfChild : 0);
            EXPECT_EQ(heard[size_t(i)], expected) << step << ", observation " << i << " of " << path.toStdString();
        }
    };
    std::vector<bool> ended(Count, false);
    item.set(QStringLiteral("name"), QStringLiteral("b"));
    child.set(QStringLiteral("name"), QStringLiteral("d"));
    expectHeard("all observing", ended, 1, 1);

    // Every third, then the rest but one, in an order that is neither the
    // order of registration nor its reverse.
    for (int i = 0; i < Count; i += 3) {
        tokens[size_t(i)].reset();
        ended[size_t(i)] = true;
    }
    std::fill(heard.begin(), heard.end(), 0);
    item.set(QStringLiteral("name"), QStringLiteral("e"));
    child.set(QStringLiteral("name"), QStringLiteral("f"));
    expectHeard("a third ended", ended, 1, 1);
    for (int i = Count - 2; i > 1; i -= 2) {
        tokens[size_t(i)].reset();
        ended[size_t(i)] = true;
    }
    constexpr int Kept = 37; // neither a third's nor an even one
    for (int i = 0; i < Count; ++i) {
        if (i != Kept && !ended[size_t(i)]) {
            tokens[size_t(i)].reset();
            ended[size_t(i)] = true;
        }
    }
    ASSERT_FALSE(ended[Kept]);
    std::fill(heard.begin(), heard.end(), 0);
    item.set(QStringLiteral("name"), QStringLiteral("g"));
    child.set(QStringLiteral("name"), QStringLiteral("h"));
    expectHeard("one left", ended, 1, 1);
    EXPECT_TRUE(item.hasObservers());
    tokens[Kept].reset();
    EXPECT_FALSE(item.hasObservers());
    EXPECT_FALSE(child.hasObservers());
    item.set(QStringLiteral("name"), QStringLiteral("i"));
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0), Count - 1) << "nothing ended is heard";
}

// Several key paths in one observation: each path is told apart by its index
// and heard as its own observation would hear it (dependencies, re-targeted
// paths, brackets), and the one token ends them all.
TEST(KeyValueObserving, OneObservationOfSeveralKeyPathsHearsEachAsItsOwn)
{
    Item item(QStringLiteral("a"));
    Item first(QStringLiteral("x")), second(QStringLiteral("y"));
    item.child = &first;
    const QStringList paths{QStringLiteral("name"), QStringLiteral("summary"), QStringLiteral("child.name"),
                            QStringLiteral("other")};
    QStringList calls;
    auto token = item.addObserver(paths, KeyValueObservingOptionOld | KeyValueObservingOptionNew | KeyValueObservingOptionInitial,
                                  [&](qsizetype path, const KeyValueChange& c) { calls << paths[path] + u' ' + describe(c); });
    EXPECT_EQ(calls, (QStringList{"name change new=a", "summary change new=A/x", "child.name change new=x", "other change"}));
    calls.clear();

    item.set(QStringLiteral("name"), QStringLiteral("b"));
    first.set(QStringLiteral("name"), QStringLiteral("z"));
    item.setChild(&second);
    first.set(QStringLiteral("name"), QStringLiteral("q")); // the old child is let go by both paths through it
    EXPECT_FALSE(first.hasObservers());
    // Brackets close per path: a nested change of one key is heard once.
    item.willChangeValueForKey(QStringLiteral("other"));
    item.set(QStringLiteral("other"), 1);
    item.values[QStringLiteral("other")] = 2;
    item.didChangeValueForKey(QStringLiteral("other"));
    EXPECT_EQ(calls, (QStringList{"name change old=a new=b", "summary change old=A/x new=B/x", "summary change old=B/x new=B/z",
                                  "child.name change old=x new=z", "summary change old=B/z new=B/y",
                                  "child.name change old=z new=y", "other change new=2"}));

    token.reset();
    calls.clear();
    item.set(QStringLiteral("name"), QStringLiteral("c"));
    second.set(QStringLiteral("name"), QStringLiteral("w"));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(item.hasObservers());
    EXPECT_FALSE(second.hasObservers());
    // Any invalid path makes the whole observation inert.
    EXPECT_FALSE(item.addObserver(QStringList{QStringLiteral("name"), QStringLiteral("a..b")}, 0, [](qsizetype, const KeyValueChange&) {})
                     .isActive());
    EXPECT_FALSE(item.hasObservers());
}

// A retargeted observation hears its current object only: the previous one's
// changes (of the object itself and of objects its paths went through) no
// longer reach it, and a destroyed object leaves it waiting for the next.
TEST(KeyValueObserving, ARetargetedObservationHearsOnlyItsCurrentObject)
{
    Item first(QStringLiteral("a")), second(QStringLiteral("b")), firstChild(QStringLiteral("fc")),
        secondChild(QStringLiteral("sc"));
    first.child = &firstChild;
    second.child = &secondChild;
    QStringList calls;
    KeyValueObservation observation(
        QStringList{QStringLiteral("title"), QStringLiteral("child.name")},
        KeyValueObservingOptionNew | KeyValueObservingOptionInitial,
        [&](qsizetype path, const KeyValueChange& c) { calls << QStringLiteral("%1 %2").arg(path).arg(c.newValue.toString()); });
    EXPECT_FALSE(first.hasObservers()); // nothing observed before an object is set

    observation.setObject(&first);
    EXPECT_EQ(observation.object(), &first);
    first.set(QStringLiteral("name"), QStringLiteral("a2"));
    firstChild.set(QStringLiteral("name"), QStringLiteral("fc2"));

    observation.setObject(&second);
    EXPECT_FALSE(first.hasObservers());
    EXPECT_FALSE(firstChild.hasObservers());
    first.set(QStringLiteral("name"), QStringLiteral("ignored"));
    firstChild.set(QStringLiteral("name"), QStringLiteral("ignored"));
    second.set(QStringLiteral("name"), QStringLiteral("b2"));
    // A path through a changing intermediate re-targets on the new object too.
    Item replacement(QStringLiteral("r"));
    second.setChild(&replacement);
    secondChild.set(QStringLiteral("name"), QStringLiteral("ignored"));
    replacement.set(QStringLiteral("name"), QStringLiteral("r2"));

    observation.setObject(nullptr);
    EXPECT_FALSE(second.hasObservers());
    EXPECT_FALSE(replacement.hasObservers());
    second.set(QStringLiteral("name"), QStringLiteral("ignored"));
    EXPECT_EQ(calls, (QStringList{"0 A", "1 fc", "0 A2", "1 fc2", "0 B", "1 sc", "0 B2", "1 r", "1 r2"}));

    // The object destroyed under it: it waits, then follows the next one.
    calls.clear();
    {
        Item doomed(QStringLiteral("d"));
        observation.setObject(&doomed);
        doomed.set(QStringLiteral("name"), QStringLiteral("d2"));
    }
    EXPECT_EQ(observation.object(), nullptr);
    observation.setObject(&first);
    first.set(QStringLiteral("name"), QStringLiteral("a3"));
    EXPECT_EQ(calls, (QStringList{"0 D", "1 ", "0 D2", "0 IGNORED", "1 ignored", "0 A3"}));
}

// A suspended observation calls nobody, whatever its object goes through
// meanwhile (a change already begun, a new intermediate, its destruction),
// and the next setObject, to the same object or another, observes exactly
// that object's paths again, with nothing of the old left over.
TEST(KeyValueObserving, ASuspendedObservationHearsNothingUntilItsNextObject)
{
    Item first(QStringLiteral("a")), second(QStringLiteral("b")), shared(QStringLiteral("s")), other(QStringLiteral("o"));
    first.child = &shared;
    second.child = &shared;
    QStringList calls;
    KeyValueObservation observation(
        QStringList{QStringLiteral("title"), QStringLiteral("child.name")}, KeyValueObservingOptionNew,
        [&](qsizetype path, const KeyValueChange& c) { calls << QStringLiteral("%1 %2").arg(path).arg(c.newValue.toString()); });
    // Someone else observing the intermediate too: it must keep hearing it.
    QStringList otherCalls;
    ObservationToken sharedObserver = shared.addObserver(QStringLiteral("name"), 0, [&](const KeyValueChange&) { otherCalls << "s"; });

    observation.setObject(&first);
    first.willChangeValueForKey(QStringLiteral("name")); // a change under way as it is suspended
    observation.suspend();
    EXPECT_EQ(observation.object(), nullptr);
    first.values[QStringLiteral("name")] = QStringLiteral("a2");
    first.didChangeValueForKey(QStringLiteral("name"));
    shared.set(QStringLiteral("name"), QStringLiteral("s2"));
    first.setChild(&other);
    other.set(QStringLiteral("name"), QStringLiteral("o2"));
    EXPECT_TRUE(calls.isEmpty());

    // Back on the same object: its paths as they are now, each change once.
    observation.setObject(&first);
    EXPECT_EQ(observation.object(), &first);
    first.set(QStringLiteral("name"), QStringLiteral("a3"));
    other.set(QStringLiteral("name"), QStringLiteral("o3"));
    shared.set(QStringLiteral("name"), QStringLiteral("ignored"));
    EXPECT_EQ(calls, (QStringList{"0 A3", "1 o3"}));

    // Suspended, then moved: the old object and its child are let go of,
    // the intermediate the new object shares is followed.
    calls.clear();
    observation.suspend();
    observation.setObject(&second);
    EXPECT_FALSE(first.hasObservers());
    EXPECT_FALSE(other.hasObservers());
    first.set(QStringLiteral("name"), QStringLiteral("ignored"));
    other.set(QStringLiteral("name"), QStringLiteral("ignored"));
    shared.set(QStringLiteral("name"), QStringLiteral("s3"));
    second.set(QStringLiteral("name"), QStringLiteral("b2"));
    EXPECT_EQ(calls, (QStringList{"1 s3", "0 B2"}));
    EXPECT_EQ(otherCalls, (QStringList{"s", "s", "s"}));

    // Destroyed while suspended: nothing is called, and it follows the next object.
    calls.clear();
    {
        Item doomed(QStringLiteral("d"));
        doomed.child = &shared;
        observation.setObject(&doomed);
        observation.suspend();
    }
    EXPECT_EQ(observation.object(), nullptr);
    observation.setObject(&first);
    first.set(QStringLiteral("name"), QStringLiteral("a4"));
    EXPECT_EQ(calls, (QStringList{"0 A4"}));
    observation.setObject(nullptr);
    EXPECT_FALSE(first.hasObservers());
    sharedObserver = {};
    EXPECT_FALSE(shared.hasObservers());
}

// Retargeting from inside its own callback, and ending inside it, are safe:
// the rest of the change goes to nobody who was let go.
TEST(KeyValueObserving, ARetargetedObservationMayMoveOrEndInsideItsCallback)
{
    Item first(QStringLiteral("a")), second(QStringLiteral("b"));
    QStringList calls;
    std::unique_ptr<KeyValueObservation> observation;
    observation = std::make_unique<KeyValueObservation>(
        QStringList{QStringLiteral("name"), QStringLiteral("title")}, 0, [&](qsizetype path, const KeyValueChange&) {
            calls << QStringLiteral("moved %1").arg(path);
            observation->setObject(&second);
        });
    ObservationToken other = first.addObserver(QStringLiteral("name"), 0, [&](const KeyValueChange&) { calls << "other"; });
    observation->setObject(&first);
    first.set(QStringLiteral("name"), QStringLiteral("a2"));
    EXPECT_EQ(observation->object(), &second);
    first.set(QStringLiteral("name"), QStringLiteral("a3"));
    // The move let go of the title entry the same change was about to reach.
    EXPECT_EQ(calls, (QStringList{"other", "moved 0", "other"}));

    calls.clear();
    std::unique_ptr<KeyValueObservation> ending;
    ending = std::make_unique<KeyValueObservation>(QStringList{QStringLiteral("name")}, 0,
                                                        [&](qsizetype, const KeyValueChange&) {
                                                            calls << "ended";
                                                            ending.reset();
                                                        });
    ending->setObject(&second);
    second.set(QStringLiteral("name"), QStringLiteral("b2"));
    EXPECT_FALSE(ending);
    EXPECT_EQ(calls, (QStringList{"moved 0", "moved 1", "ended"}));
    observation.reset();
    EXPECT_FALSE(second.hasObservers());

    // Invalid key paths give one that never observes.
    KeyValueObservation invalid(QStringList{QStringLiteral("a..b")}, 0, [&](qsizetype, const KeyValueChange&) { calls << "x"; });
    invalid.setObject(&first);
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(invalid.object(), nullptr);
}

// A cell's two observations of its object move one after the other, between
// objects of two classes and back, with paths through a child that is there
// or not: each hears exactly its current object's changes, whatever order
// the records of both were made and moved in, and an object both have left
// (or a child no path reaches any more) is unobserved.
TEST(KeyValueObserving, TwoObservationsOfOneObjectMoveOneAfterTheOther)
{
    Item a(QStringLiteral("a")), b(QStringLiteral("b")), shared(QStringLiteral("s")), own(QStringLiteral("o"));
    NickItem n(QStringLiteral("n")), m(QStringLiteral("m"));
    a.child = &shared;
    n.child = &shared;
    b.child = &own;
    QStringList calls;
    auto recorder = [&calls](const char* who) {
        return [&calls, who](qsizetype path, const KeyValueChange&) { calls << QStringLiteral("%1 %2").arg(who).arg(path); };
    };
    KeyValueObservation keys(QStringList{QStringLiteral("name"), QStringLiteral("summary"), QStringLiteral("child.name"),
                                         QStringLiteral("title"), QStringLiteral("other")},
                             0, recorder("keys"));
    KeyValueObservation flags(QStringList{QStringLiteral("title"), QStringLiteral("nick"), QStringLiteral("name")}, 0,
                              recorder("flags"));
    // Who hears a change of each key of `object`, and of its child's name
    // (in any order: both observations hear some of the same keys).
    int round = 0;
    auto heard = [&](Item& object) {
        ++round;
        QStringList all;
        for (const QString& key : {QStringLiteral("name"), QStringLiteral("nick"), QStringLiteral("other")}) {
            calls.clear();
            object.set(key, round);
            calls.sort();
            all << key + u':' + calls.join(u',');
        }
        calls.clear();
        if (object.child)
            object.child->set(QStringLiteral("name"), round);
        calls.sort();
        all << QStringLiteral("child:") + calls.join(u',');
        return all;
    };
    const QStringList item{"name:flags 0,flags 2,keys 0,keys 1,keys 3", "nick:flags 1", "other:keys 4",
                           "child:keys 1,keys 2"};
    const QStringList nick{"name:flags 2,keys 0", "nick:flags 0,flags 1,keys 1,keys 3", "other:keys 4",
                           "child:keys 1,keys 2"};
    const QStringList childless{"name:flags 2,keys 0", "nick:flags 0,flags 1,keys 1,keys 3", "other:keys 4", "child:"};

    struct Step {
        Item* object;
        const QStringList& hears;
        Item* left; // the object before: unobserved once both have moved
    };
    const Step steps[] = {
        {&a, item, nullptr}, {&n, nick, &a}, {&m, childless, &n}, {&a, item, &m},
        {&b, item, &a},      {&a, item, &b}, {&n, nick, &a},      {&a, item, &n},
    };
    for (const Step& step : steps) {
        keys.setObject(step.object);
        if (step.left) {
            // Half way: the one left behind still hears the old object.
            calls.clear();
            step.left->set(QStringLiteral("other"), -1);
            EXPECT_EQ(calls, QStringList());
            step.left->set(QStringLiteral("nick"), -1);
            calls.sort();
            EXPECT_EQ(calls, dynamic_cast<NickItem*>(step.left) ? (QStringList{"flags 0", "flags 1"}) : (QStringList{"flags 1"}));
        }
        flags.suspend();
        flags.setObject(step.object);
        EXPECT_EQ(heard(*step.object), step.hears) << "round " << round;
        if (step.left) {
            calls.clear();
            for (const QString& key : {QStringLiteral("name"), QStringLiteral("nick"), QStringLiteral("other")})
                step.left->set(key, -1);
            EXPECT_EQ(calls, QStringList());
            EXPECT_FALSE(step.left->hasObservers()) << "round " << round;
        }
    }
    EXPECT_FALSE(own.hasObservers());

    // The child both paths go through destroyed under them: they wait for
    // another, and a move from there takes the next object's child.
    {
        Item doomed(QStringLiteral("d"));
        a.setChild(&doomed);
    }
    a.child = nullptr;
    EXPECT_EQ(heard(a), (QStringList{"name:flags 0,flags 2,keys 0,keys 1,keys 3", "nick:flags 1", "other:keys 4", "child:"}));
    keys.setObject(&b);
    flags.setObject(&b);
    EXPECT_EQ(heard(b), item);
    EXPECT_FALSE(a.hasObservers());
    keys.setObject(nullptr);
    flags.setObject(nullptr);
    EXPECT_FALSE(b.hasObservers());
    EXPECT_FALSE(own.hasObservers());
    EXPECT_FALSE(shared.hasObservers());
}
