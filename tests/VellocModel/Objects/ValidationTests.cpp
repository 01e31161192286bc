// Validation before a save: what the objects of a database must satisfy, and
// the errors (the platform's validation codes) when they do not.
#include "ModelTestSupport.h"

#include "VellocModel/TesselDataObjects/TDONotifications.h"
#include "VellocModel/Objects/VLMContext.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Objects/VLMTaskToTag.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Both bounds count as validation codes. The domain is compared first, because the same number in
// another domain would be a different error.
bool isValidationCode(const platform::Error& error)
{
    return error.domain() == platform::CocoaErrorDomain && error.code() >= platform::ValidationErrorMinimum
        && error.code() <= platform::ValidationErrorMaximum;
}

TEST(Validation, ObjectsMadeThroughTheModelAreValidForInsertAndAfterEdits)
{
    Fixture f;
    VLMProjectInfo* project = f.project(QStringLiteral("P"), f.folder(QStringLiteral("Work")));
    VLMTask* action = VLMTask::createActionInParent(project->task(), &f.context);
    auto* tag = static_cast<VLMContext*>(f.context.insertNewObjectForEntityForName(VLMContextEntityName));
    // This also creates the link object between action and tag, which the loop below picks up
    // through tagLinks() and checks like the others.
    action->addTags({tag});
    VLMTask* inbox = VLMTask::createInboxInEditingContext(&f.context, true);
    inbox->setDateDue(f.clock.now.addDays(1));
    // The project and its root action are separate objects, so both are listed; each one has to
    // pass by itself.
    for (TDOObject* o : std::vector<TDOObject*>{project, project->task(), action, tag, inbox, action->tagLinks().front()}) {
        platform::Error error;
        EXPECT_TRUE(o->validateForInsert(&error)) << o->shortDescription().toStdString() << error.debugDescription().toStdString();
    }
    // The edits below come after this call, so the action is checked with validateForUpdate
    // instead of validateForInsert.
    f.context.noteChangesSaved();
    action->setName(QStringLiteral("renamed"));
    // This takes the action out of its project. Having no parent must not count as a missing
    // mandatory reference.
    action->setParent(nullptr);
    platform::Error error;
    EXPECT_TRUE(action->validateForUpdate(&error)) << error.debugDescription().toStdString();
}

TEST(Validation, MissingMandatoryReferencesAndDeletedObjectsFail)
{
    Fixture f;
    // A project's information without its action.
    TDOObject* info = f.context.insertNewObjectForEntityForName(VLMProjectInfoEntityName);
    platform::Error error;
    EXPECT_FALSE(info->validateForInsert(&error));
    EXPECT_TRUE(isValidationCode(error)) << error.debugDescription().toStdString();
    // With a single fault the error itself carries the specific code and the key of the missing
    // property; no list is wrapped around it.
    EXPECT_EQ(error.code(), TDOValidationMissingMandatoryProperty);
    EXPECT_EQ(error.userInfoValue(TDOValidationKeyErrorKey).toString(), VLMProjectInfoTask);
    EXPECT_TRUE(error.localizedDescription().contains(info->shortDescription()));

    // A tag link with neither end: both listed, for the summary the document shows.
    TDOObject* link = f.context.insertNewObjectForEntityForName(VLMTaskToTagEntityName);
    // The error is cleared so that values left from the check of info cannot satisfy the
    // expectations on the link.
    error = {};
    EXPECT_FALSE(link->validateForUpdate(&error));
    // Two faults change the shape of the result: the outer error only says that there are several,
    // and each fault is a full error of its own in the list under TDODetailedErrorsKey.
    EXPECT_EQ(error.code(), TDOValidationMultipleErrors);
    EXPECT_TRUE(isValidationCode(error));
    const QVariantList detailed = error.userInfoValue(TDODetailedErrorsKey).toList();
    ASSERT_EQ(detailed.size(), 2);
    QStringList keys;
    for (const QVariant& d : detailed) {
        const auto e = d.value<platform::Error>();
        EXPECT_TRUE(isValidationCode(e));
        EXPECT_EQ(e.code(), TDOValidationMissingMandatoryProperty);
        keys << e.userInfoValue(TDOValidationKeyErrorKey).toString();
    }
    // The order is part of the expectation: the task end is reported before the tag end.
    EXPECT_EQ(keys, (QStringList{VLMTaskToTagTask, VLMTaskToTagTag}));

    // Setting what was missing makes it valid.
    VLMTask* action = VLMTask::createInboxInEditingContext(&f.context, true);
    auto* tag = static_cast<VLMContext*>(f.context.insertNewObjectForEntityForName(VLMContextEntityName));
    link->setStoredValue(VLMTaskToTag::TaskIndex, TDOObject::referenceVariant(action));
    link->setStoredValue(VLMTaskToTag::TagIndex, TDOObject::referenceVariant(tag));
    // The error pointer is optional; a caller that only wants the yes or no passes null.
    EXPECT_TRUE(link->validateForUpdate(nullptr));

    // A deleted object is never saved as it is.
    ASSERT_TRUE(f.context.deleteObject(action));
    error = {};
    EXPECT_FALSE(action->validateForUpdate(&error));
    EXPECT_EQ(error.code(), TDOValidationObjectError);
    EXPECT_TRUE(isValidationCode(error));
}

} // namespace
