/*
 * Sets up stores on disk for a test and reduces what they hold to plain values that compare with
 * ==. A Package owns the directory and the clock; create() has to run before either way of
 * opening, and each call makes a new store on the same path. Two contexts never share object
 * pointers, so the value maps name objects by entity and identifier instead. A test typically
 * takes such a map or a file fingerprint, reopens or changes the package, and compares with a
 * second one.
 */
#pragma once
// Helpers for the store tests: packages in a temporary directory, a database
// with every kind of object and value, and comparison of whole databases.

#include "ModelTestSupport.h"

#include "VellocModel/Store/VLMPackage.h"
#include "VellocModel/Store/VLMTransaction.h"
#include "VellocModel/Objects/VLMAlarm.h"
#include "VellocModel/Objects/VLMAttachment.h"
#include "VellocModel/Objects/VLMDerivedKeys.h"
#include "VellocModel/Objects/VLMPerspective.h"
#include "VellocModel/Objects/VLMSetting.h"
#include "VellocModel/Settings/VLMSettingWrapper.h"
#include "VellocModel/Objects/VLMTaskToTag.h"
#include "VellocModel/Store/VLMXMLDataStore.h"

#include "TesselFoundation/VLXMLIdentifier.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace storetest {

// Every stored value of every live object, references by identifier.
inline QVariantMap databaseContents(const TDOEditingContext* context)
{
    QVariantMap all;
    for (const auto& entity : context->model()->entities()) {
        for (TDOObject* o : context->registeredObjects(entity->name())) {
            QVariantMap values;
            for (const TDOAttribute& a : entity->attributes()) {
                // An attribute without a stored value gets no entry at all, which keeps it
                // distinct from one stored as null.
                if (!o->hasStoredValue(a.index))
                    continue;
                // A reference to task abc becomes "Task/abc" if the entity is named Task, and a
                // nil reference becomes a null string, so maps from two contexts can be equal.
                if (a.type == TDOAttributeType::Reference) {
                    TDOObject* d = o->referenceValue(a.index);
                    values.insert(a.name, d ? d->entityName() + QLatin1Char('/') + d->persistentIdentifier() : QString());
                } else {
                    values.insert(a.name, o->storedValue(a.index));
                }
            }
            all.insert(entity->name() + QLatin1Char('/') + o->persistentIdentifier(), values);
        }
    }
    return all;
}

// A fingerprint of every file of a package (names and bytes).
inline QByteArray packageFingerprint(const QString& path)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // QDirIterator promises no order, and the hash depends on it.
    files.sort();
    for (const QString& f : files) {
        // The name goes in with its leading directory, so fingerprints are comparable only for a
        // package at the same path.
        hash.addData(f.toUtf8());
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    return hash.result();
}

// Bare file names in name order, hidden ones included; callers put the directory in front. A
// directory that doesn't exist gives an empty list.
inline QStringList transactionFiles(const QString& package)
{
    return QDir(VLMPackage::transactionsDirectory(package)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// dir must stay declared before path, whose initializer reads it. QTemporaryDir deletes the
// directory when the Package goes, so declare the Package before the stores that use it.
struct Package {
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/Velloc.vldb");
    modeltest::TestClock clock;

    // A failed attach is recorded as a test failure, but the store is still returned.
    std::unique_ptr<VLMXMLDataStore> create()
    {
        auto store = std::make_unique<VLMXMLDataStore>();
        store->setClock(clock.function());
        platform::Error error;
        EXPECT_TRUE(store->attachToNewFileAtAbsoluteURL(path, &error)) << error.debugDescription().toStdString();
        store->editingContext()->setAutomaticallyProcessesPendingChanges(false);
        return store;
    }
    // Unlike create(), a failed attach answers nullptr without failing the test, so tests can
    // expect the refusal and look at outError.
    std::unique_ptr<VLMXMLDataStore> open(bool usingCache = true, platform::Error* outError = nullptr,
                                          VLMDataStoreAttachStatus* status = nullptr)
    {
        auto store = std::make_unique<VLMXMLDataStore>();
        store->setClock(clock.function());
        VLMDataStoreAttachStatus st;
        // The local status stands in when the caller passes none, so the attach gets a valid
        // pointer either way.
        if (!store->attachToExistingFileAtAbsoluteURL(path, usingCache, status ? status : &st, outError))
            return nullptr;
        store->editingContext()->setAutomaticallyProcessesPendingChanges(false);
        return store;
    }
    // A fresh reading beside a writable store that is still open (and holds the lock).
    std::unique_ptr<VLMXMLDataStore> openReadOnly(bool usingCache = true, platform::Error* outError = nullptr)
    {
        auto store = std::make_unique<VLMXMLDataStore>();
        store->setClock(clock.function());
        // Has to be set before attaching, since the open writable store holds the lock.
        store->setReadOnly(true);
        VLMDataStoreAttachStatus st;
        if (!store->attachToExistingFileAtAbsoluteURL(path, usingCache, &st, outError))
            return nullptr;
        store->editingContext()->setAutomaticallyProcessesPendingChanges(false);
        return store;
    }
};

// Every derived value of every live object, references by identifier: what a
// cached open must agree on with a rebuild.
inline QVariantMap allDerivedValues(const TDOEditingContext* context)
{
    QVariantMap all;
    // Entries read like "Task/abc.available". v is taken by value so that an object can be
    // replaced by its identifier.
    auto add = [&](const TDOObject* o, const QString& key, QVariant v) {
        if (const TDOObject* d = TDOObject::objectFromVariant(v))
            v = d->persistentIdentifier();
        all.insert(o->entityName() + QLatin1Char('/') + o->persistentIdentifier() + QLatin1Char('.') + key, v);
    };
    // The casts here and below rest on registeredObjects answering objects of the named entity
    // only.
    for (TDOObject* o : context->registeredObjects(VLMTaskEntityName))
        for (const auto& k : VLMTaskDerivedKeys().keys())
            add(o, k.key, k.read(static_cast<VLMTask*>(o)));
    for (TDOObject* o : context->registeredObjects(VLMProjectInfoEntityName))
        for (const auto& k : VLMProjectInfoDerivedKeys().keys())
            add(o, k.key, k.read(static_cast<VLMProjectInfo*>(o)));
    for (TDOObject* o : context->registeredObjects(VLMFolderEntityName))
        for (const auto& k : VLMFolderDerivedKeys().keys())
            add(o, k.key, k.read(static_cast<VLMFolder*>(o)));
    for (TDOObject* o : context->registeredObjects(VLMContextEntityName))
        for (const auto& k : VLMContextDerivedKeys().keys())
            add(o, k.key, k.read(static_cast<VLMContext*>(o)));
    return all;
}

} // namespace storetest
