// Writes the seed database: the tags most people start with and a list for
// single actions, so a new database is ready to use.
//
//   velloc-make-seed <path of the package to write>

#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMKeys.h"
#include "VellocModel/Objects/VLMProjectInfo.h"
#include "VellocModel/Objects/VLMTask.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

// Creates a new package at the given path, fills it with five tags and one single-actions project,
// and saves them in one transaction. The store is attached first, since the editing context that
// takes the objects comes from it. The exit status is 2 for a wrong number of arguments, 1 when a
// step reports failure and 0 once the data is saved.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <package path>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // An existing package is never written over: a second run with the same path ends here with
    // status 1.
    if (QFileInfo::exists(path)) {
        std::fprintf(stderr, "%s already exists\n", argv[1]);
        return 1;
    }
    VLMXMLDataStore store;
    platform::Error error;
    if (!store.attachToNewFileAtAbsoluteURL(path, &error)) {
        std::fprintf(stderr, "cannot create %s: %s\n", argv[1], qPrintable(error.debugDescription()));
        return 1;
    }
    VLMEditingContext* context = store.editingContext();
    const QStringList tags{QStringLiteral("Home"), QStringLiteral("Office"), QStringLiteral("Errands"),
                           QStringLiteral("Calls"), QStringLiteral("Waiting")};
    for (const QString& name : tags) {
        // Tags are stored as objects of the entity VLMContextEntityName.
        TDOObject* tag = context->insertNewObjectForEntityForName(VLMContextEntityName, {}, &error);
        if (!tag) {
            std::fprintf(stderr, "cannot add a tag: %s\n", qPrintable(error.debugDescription()));
            return 1;
        }
        // The rank is asked for anew for each tag, because the tags are to keep the order of the
        // list above.
        tag->setValueForKey(context->rankAfterLastChild(nullptr, VLMContextEntityName), VLMNamedObjectRank);
        tag->setValueForKey(name, VLMNamedObjectName);
    }
    VLMProjectInfo* miscellaneous = VLMProjectInfo::addProjectAtEndOfFolder(nullptr, context);
    // The name belongs to the project's task, while the type below is set on the project info
    // itself.
    miscellaneous->task()->setValueForKey(QStringLiteral("Miscellaneous"), VLMNamedObjectName);
    miscellaneous->setProjectType(VLMProjectTypeSingleActions);
    // Comes before saveTransaction so that the edits made above have been processed when the
    // transaction is written.
    context->processPendingChanges();
    if (!store.saveTransaction(&error)) {
        std::fprintf(stderr, "cannot save %s: %s\n", argv[1], qPrintable(error.debugDescription()));
        return 1;
    }
    store.documentClosed();
    return 0;
}
