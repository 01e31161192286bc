/*
 * Builds the predicates for text search, focus on projects and folders, tags, and a set of fixed
 * tests on actions. Each predicate class keeps three things in step: the test on one object, the
 * key paths whose changes can alter its result, and a text form. The public functions settle
 * special input first, such as a search without terms or a null predicate, and then make the
 * class. The fixed tests go through VLMTaskPredicateWithTest, which takes the same three parts as
 * arguments. Objects of the wrong entity are refused by way of asTask.
 */
#include "VellocModel/Fetching/VLMFetchPredicates.h"

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Fetching/VLMFoldedText.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMModel.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"

#include <optional>

namespace {

// Looked up once and kept in a function-local static, since the pointer is compared for every
// object tested.
const TDOEntity* taskEntity()
{
    static const TDOEntity* const e = VLMModel().entityNamed(VLMTaskEntityName);
    return e;
}

const TDOEntity* projectEntity()
{
    static const TDOEntity* const e = VLMModel().entityNamed(VLMProjectInfoEntityName);
    return e;
}

// The entity comparison is what permits the static_cast: a null object or one of another entity
// gives nullptr, which callers treat as no match.
const VLMTask* asTask(const TDOObject* object)
{
    return object && object->entity() == taskEntity() ? static_cast<const VLMTask*>(object) : nullptr;
}

// Joins keys into one key path, so the keys "a", "b" and "c" give "a.b.c".
QString dotted(std::initializer_list<QString> keys)
{
    QStringList parts;
    for (const QString& k : keys)
        parts << k;
    return parts.join(QLatin1Char('.'));
}


// Names and notes of actions, folders and tags are read folded from the
// context's cache (each text is folded once, when first searched or after it
// changed); the terms are folded once per search.
class SearchPredicate final : public TDOPredicate {
public:
    SearchPredicate(const QStringList& terms, bool notes) : terms_(terms), notes_(notes)
    {
        // Folded in the constructor so that testing many objects doesn't fold the terms again;
        // terms_ keeps them as typed for the text form.
        for (const QString& t : terms)
            folded_.emplace_back(t);
    }
    bool evaluateWithObject(const TDOObject* object) const override
    {
        using Field = VLMFoldedTextCache::Field;
        if (const VLMFoldedTextCache::Lookup found = VLMFoldedTextCache::lookup(object))
            return matches(found.cache->foldedText(found.record, Field::Name),
                           [&] { return found.cache->foldedText(found.record, Field::Note); });
        // Anything else (or an object outside a context) is read by key and folded here.
        const VLMFoldedText name(object->valueForKey(VLMNamedObjectName).toString());
        // Declared outside the lambda so that the folded note lives until matches has finished
        // with the view of it.
        std::optional<VLMFoldedText> note;
        return matches(name.view(), [&] {
            if (!note)
                note.emplace(object->valueForKey(VLMNamedObjectNote).toString());
            return note->view();
        });
    }
    void collectKeyPaths(QSet<QString>& keyPaths) const override
    {
        keyPaths.insert(VLMNamedObjectName);
        // Without the notes option a change of a note can't alter the result, so its key is left
        // out.
        if (notes_)
            keyPaths.insert(VLMNamedObjectNote);
    }
    QString predicateFormat() const override
    {
        QStringList parts;
        for (const QString& t : terms_) {
            const QString value = TDOPredicateFormatValue(t);
            parts << (notes_ ? QStringLiteral("(name CONTAINS[cd] %1 OR note CONTAINS[cd] %1)").arg(value)
                             : QStringLiteral("name CONTAINS[cd] %1").arg(value));
        }
        // One term stands without outer brackets, as its note form already has its own; several
        // are joined as (first AND second).
        return parts.size() == 1 ? parts.front() : QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }

private:
    // Every term is in the name, or in the note (read only when a term needs it).
    template <typename Note>
    bool matches(VLMFoldedTextView name, Note&& note) const
    {
        // Fetched at the first term the name lacks and reused for later ones. With the terms "oat"
        // and "milk", the name "Oat" and the note "2 l milk", the first term is met by the name
        // and the second makes the note be read, so the action matches although neither text holds
        // both.
        std::optional<VLMFoldedTextView> noteText;
        for (const VLMFoldedSearchTerm& term : folded_) {
            if (name.contains(term))
                continue;
            if (!notes_)
                return false;
            if (!noteText)
                noteText = note();
            if (!noteText->contains(term))
                return false;
        }
        return true;
    }

    QStringList terms_;
    std::vector<VLMFoldedSearchTerm> folded_;
    bool notes_;
};

// Matches an action by its containing project's identifier or that of a folder above it. An empty
// identifier list matches nothing.
class TaskInProjectsPredicate final : public TDOPredicate {
public:
    explicit TaskInProjectsPredicate(const QStringList& identifiers) : identifiers_(identifiers.begin(), identifiers.end())
    {
        sorted_ = identifiers;
        // Sorted so that the same identifiers in another order give the same text form.
        sorted_.sort();
    }
    bool evaluateWithObject(const TDOObject* object) const override
    {
        const VLMTask* task = asTask(object);
        // Tested before the project, because an inbox item may already have a containing project
        // and must still be refused.
        if (!task || task->isEffectiveInInbox())
            return false;
        const VLMProjectInfo* info = task->containingProjectInfo();
        if (!info)
            return false;
        if (identifiers_.contains(info->persistentIdentifier()))
            return true;
        // Climbs from the project's own folder to the top. With folder A holding folder B, which
        // holds the project, naming A matches on the second step.
        for (const VLMFolder* f = info->folder(); f; f = f->parent())
            if (identifiers_.contains(f->persistentIdentifier()))
                return true;
        return false;
    }
    void collectKeyPaths(QSet<QString>& keyPaths) const override
    {
        keyPaths.insert(VLMTaskEffectiveInInbox);
        keyPaths.insert(dotted({VLMTaskContainingProjectInfo, VLMDatedObjectPersistentIdentifier}));
        // The folder and each folder above it: a move anywhere up there moves everything below.
        keyPaths.insert(dotted({VLMTaskContainingProjectInfo, VLMProjectInfoFolder, VLMTreeObjectParent, VLMDatedObjectPersistentIdentifier}));
        keyPaths.insert(dotted({VLMTaskContainingProjectInfo, VLMProjectInfoFolder, VLMTreeObjectParent, VLMTreeObjectParent}));
    }
    QString predicateFormat() const override
    {
        return QStringLiteral("effectiveInInbox == NO AND (containingProjectInfo.persistentIdentifier IN %1 OR "
                              "ANY containingProjectInfo.folder.ancestorsOrSelf.persistentIdentifier IN %1)")
            .arg(TDOPredicateFormatValue(sorted_));
    }

private:
    QSet<QString> identifiers_;
    QStringList sorted_;
};

// Matches an action by its own tags and the tags above them, asking for all or any of the
// identifiers.
class TaggedTaskPredicate final : public TDOPredicate {
public:
    // Any logical type other than VLMTagLogicalTypeAny is taken as all.
    TaggedTaskPredicate(const QStringList& identifiers, int logicalType)
        : identifiers_(identifiers.begin(), identifiers.end()), all_(logicalType != VLMTagLogicalTypeAny)
    {
        // Taken from the set, so an identifier given twice appears once in the text form.
        sorted_ = QStringList(identifiers_.begin(), identifiers_.end());
        sorted_.sort();
    }
    bool evaluateWithObject(const TDOObject* object) const override
    {
        const VLMTask* task = asTask(object);
        if (!task)
            return false;
        if (identifiers_.isEmpty())
            return all_;
        QSet<QString> carried; // the tags carried and every tag above them
        for (const VLMContext* tag : task->orderedTags())
            for (const VLMContext* t = tag; t; t = t->parent()) {
                // For any, the first hit settles the answer and the remaining tags aren't read.
                if (!all_ && identifiers_.contains(t->persistentIdentifier()))
                    return true;
                carried.insert(t->persistentIdentifier());
            }
        // For any, coming this far means no tag or ancestor matched.
        if (!all_)
            return false;
        // For all, each identifier must be among those collected. An action tagged B, where B lies
        // below A, has collected A and B: asking for A and B holds, asking for A and C fails at C.
        for (const QString& id : identifiers_)
            if (!carried.contains(id))
                return false;
        return true;
    }
    void collectKeyPaths(QSet<QString>& keyPaths) const override
    {
        keyPaths.insert(dotted({VLMTaskOrderedTags, VLMDatedObjectPersistentIdentifier}));
        keyPaths.insert(dotted({VLMTaskOrderedTags, VLMTreeObjectParent, VLMDatedObjectPersistentIdentifier}));
        keyPaths.insert(dotted({VLMTaskOrderedTags, VLMTreeObjectParent, VLMTreeObjectParent}));
    }
    QString predicateFormat() const override
    {
        // Both values go into one arg call, so a percent sign followed by a digit inside an
        // identifier isn't taken for a placeholder.
        return QStringLiteral("%1 orderedTags.ancestorsOrSelf.persistentIdentifier IN %2")
            .arg(all_ ? QStringLiteral("ALL OF") : QStringLiteral("ANY OF"), TDOPredicateFormatValue(sorted_));
    }

private:
    QSet<QString> identifiers_;
    QStringList sorted_;
    bool all_;
};

// Lets a predicate written for actions test projects too, by handing it the project's root action.
class ProjectTaskPredicate final : public TDOPredicate {
public:
    explicit ProjectTaskPredicate(TDOPredicatePtr inner) : inner_(std::move(inner)) {}
    bool evaluateWithObject(const TDOObject* object) const override
    {
        if (object && object->entity() == projectEntity()) {
            const VLMTask* root = static_cast<const VLMProjectInfo*>(object)->task();
            // A project without a root action fails whatever the inner predicate says, even one
            // that is true for everything.
            return root && inner_->evaluateWithObject(root);
        }
        return inner_->evaluateWithObject(object);
    }
    void collectKeyPaths(QSet<QString>& keyPaths) const override
    {
        QSet<QString> inner;
        inner_->collectKeyPaths(inner);
        // The bare path covers the project getting another root action; the prefixed ones below
        // cover changes within it, so "effectiveFlagged" becomes "task.effectiveFlagged".
        keyPaths.insert(VLMProjectInfoTask);
        for (const QString& path : std::as_const(inner))
            keyPaths.insert(VLMProjectInfoTask + QLatin1Char('.') + path);
    }
    // Passed on so that wrapping a predicate doesn't hide that its result changes with the clock.
    bool dependsOnTime() const override { return inner_->dependsOnTime(); }
    QString predicateFormat() const override { return QStringLiteral("task: ") + inner_->predicateFormat(); }

private:
    TDOPredicatePtr inner_;
};

} // namespace

// The format and key paths are passed on as given and not compared with the test, so whoever
// changes a test must change them with it. The test is a plain function pointer and can't capture
// state, which lets the named lists below share one predicate.
TDOPredicatePtr VLMTaskPredicateWithTest(const QString& format, const QStringList& keyPaths, bool (*test)(const VLMTask*))
{
    return TDOPredicateWithBlock(format, keyPaths, [test](const TDOObject* o) {
        const VLMTask* t = asTask(o);
        return t && test(t);
    });
}

// Reads the text one character at a time, either inside a phrase (closing is set) or outside it.
// For the input buy "oat milk" the space ends "buy", the first quote sets closing, the inner space
// is kept, and the last quote ends "oat milk".
QStringList VLMSearchTermsFromString(const QString& searchTerms)
{
    QStringList terms;
    QString current;
    QChar closing; // the quote that ends the phrase being read
    // Does nothing for an empty term, so runs of spaces and an empty pair of quotes add no term.
    auto finish = [&] {
        if (!current.isEmpty())
            terms << current;
        current.clear();
    };
    for (QChar ch : searchTerms) {
        if (!closing.isNull()) {
            // A phrase opened by a curly quote may also be ended by a straight one; one opened by
            // a straight quote needs a straight one.
            if (ch == closing || (closing == QChar(0x201D) && ch == QLatin1Char('"'))) {
                closing = QChar();
                finish();
            } else {
                current += ch;
            }
        } else if (ch == QLatin1Char('"') || ch == QChar(0x201C) || ch == QChar(0x201D)) {
            // A quote also ends the word before it, so ab"c d" gives "ab" and "c d".
            finish();
            closing = ch == QChar(0x201C) ? QChar(0x201D) : ch;
        } else if (ch.isSpace()) {
            finish();
        } else {
            current += ch;
        }
    }
    // Adds the last word, or the phrase whose quote was never closed.
    finish();
    // A phrase of spaces only says nothing.
    terms.erase(std::remove_if(terms.begin(), terms.end(), [](const QString& t) { return t.trimmed().isEmpty(); }), terms.end());
    return terms;
}

TDOPredicatePtr VLMSearchPredicate(const QString& searchTerms, unsigned options)
{
    const QStringList terms = VLMSearchTermsFromString(searchTerms);
    // Answered here because SearchPredicate without terms would have "()" as its text form.
    if (terms.isEmpty())
        return TDOTruePredicate();
    return std::make_shared<SearchPredicate>(terms, options & VLMSearchOptionIncludeNotes);
}

TDOPredicatePtr VLMPerspectiveTaskInProjectsPredicate(const QStringList& focusedObjectIdentifiers,
                                                      const VLMEditingContext* editingContext)
{
    (void)editingContext; // identifiers are looked at, not objects: see the header
    return std::make_shared<TaskInProjectsPredicate>(focusedObjectIdentifiers);
}

TDOPredicatePtr VLMPerspectiveTaggedTaskPredicate(const QStringList& tagIdentifiers, int logicalType,
                                                  const VLMEditingContext* editingContext)
{
    (void)editingContext;
    return std::make_shared<TaggedTaskPredicate>(tagIdentifiers, logicalType);
}

TDOPredicatePtr VLMProjectTaskCompareToUnderlyingPredicate(TDOPredicatePtr predicate)
{
    // A null predicate becomes the true one, since ProjectTaskPredicate calls its inner predicate
    // without checking it.
    return std::make_shared<ProjectTaskPredicate>(predicate ? std::move(predicate) : TDOTruePredicate());
}

// Like the named lists after it, made on the first call and shared by later ones.
TDOPredicatePtr VLMTaskFlaggedRemainingActionPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(
        QStringLiteral("(effectiveFlagged == YES AND remaining == YES AND projectInfo == nil)"),
        {VLMTaskEffectiveFlagged, VLMTaskRemaining, VLMTaskProjectInfo},
        [](const VLMTask* t) { return t->isEffectiveFlagged() && t->isRemaining() && !t->isProjectRoot(); });
    return p;
}

TDOPredicatePtr VLMTaskInInboxPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(QStringLiteral("effectiveInInbox == YES"), {VLMTaskEffectiveInInbox},
                                                              [](const VLMTask* t) { return t->isEffectiveInInbox(); });
    return p;
}

TDOPredicatePtr VLMTaskUntaggedActionPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(QStringLiteral("(tagged == NO AND projectInfo == nil)"),
                                                              {VLMTaskTagged, VLMTaskProjectInfo},
                                                              [](const VLMTask* t) { return !t->isTagged() && !t->isProjectRoot(); });
    return p;
}

TDOPredicatePtr VLMTaskEmptyActionPredicate()
{
    // isEmpty covers both a null and an empty name, as the format's two halves do; a name made of
    // spaces isn't empty.
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(QStringLiteral("((name == nil OR name == \"\") AND projectInfo == nil)"),
                                                              {VLMNamedObjectName, VLMTaskProjectInfo},
                                                              [](const VLMTask* t) { return t->name().isEmpty() && !t->isProjectRoot(); });
    return p;
}

TDOPredicatePtr VLMTaskNotCompletedPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(QStringLiteral("dateCompleted == nil"), {VLMTaskDateCompleted},
                                                              [](const VLMTask* t) { return !t->isCompleted(); });
    return p;
}

// Opposite to VLMTaskNotCompletedPredicate for actions only: both refuse any other object, so
// neither can stand in for the negation of the other.
TDOPredicatePtr VLMTaskCompletedPredicate()
{
    static const TDOPredicatePtr p = VLMTaskPredicateWithTest(QStringLiteral("dateCompleted != nil"), {VLMTaskDateCompleted},
                                                              [](const VLMTask* t) { return t->isCompleted(); });
    return p;
}
