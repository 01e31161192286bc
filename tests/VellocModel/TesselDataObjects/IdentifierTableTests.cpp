// The table of registered objects by identifier, against a plain map: long
// runs of inserts, replacements and removals (a removal moves later slots
// back, also across the end of the table), growth, reservation and copies.
#include "VellocModel/EditingContext/VLMEditingContext.h"
#include "VellocModel/Objects/VLMFolder.h"
#include "VellocModel/TesselDataObjects/TDOIdentifierTable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Objects {
    VLMEditingContext context;
    std::vector<std::unique_ptr<TDOObject>> made;
    TDOObject* make(const QString& identifier)
    {
        made.emplace_back(context.makeLoadedObject(context.model()->entityNamed(VLMFolderEntityName), identifier));
        return made.back().get();
    }
};

void expectSame(const TDOIdentifierTable& table, const std::map<QString, TDOObject*>& expected, int identifiers)
{
    ASSERT_EQ(table.size(), expected.size());
    for (int i = 0; i < identifiers; ++i) {
        const QString id = QStringLiteral("id%1").arg(i);
        const auto it = expected.find(id);
        EXPECT_EQ(table.find(id), it == expected.end() ? nullptr : it->second) << id.toStdString();
    }
}

TEST(IdentifierTable, FollowsAMapThroughInsertsReplacementsAndRemovals)
{
    // Few identifiers in a small table: runs of neighbouring slots form and
    // wrap around its end, so removals must move the right slots back.
    for (const int identifiers : {5, 40, 300}) {
        Objects objects;
        TDOIdentifierTable table;
        std::map<QString, TDOObject*> expected;
        std::mt19937 random{uint32_t(identifiers)};
        for (int step = 0; step < 20 * identifiers; ++step) {
            const QString id = QStringLiteral("id%1").arg(random() % uint32_t(identifiers));
            switch (random() % 4) {
            case 0:
            case 1: {
                TDOObject* object = objects.make(id);
                const bool fresh = !expected.count(id);
                EXPECT_EQ(table.insert(object), fresh);
                if (fresh)
                    expected[id] = object;
                break;
            }
            case 2: {
                TDOObject* object = objects.make(id);
                table.assign(object);
                expected[id] = object;
                break;
            }
            default:
                EXPECT_EQ(table.remove(id), expected.erase(id) == 1);
                break;
            }
            if (step % 97 == 0)
                expectSame(table, expected, identifiers);
        }
        expectSame(table, expected, identifiers);
        // A copy answers alike and stands apart from the original.
        TDOIdentifierTable copy = table;
        expectSame(copy, expected, identifiers);
        for (auto& [id, object] : expected)
            EXPECT_TRUE(table.remove(id));
        EXPECT_EQ(table.size(), 0u);
        EXPECT_EQ(table.find(QStringLiteral("id0")), nullptr);
        expectSame(copy, expected, identifiers);
    }
}

TEST(IdentifierTable, KeepsEveryObjectAcrossGrowthAndReservation)
{
    Objects objects;
    TDOIdentifierTable table;
    std::map<QString, TDOObject*> expected;
    table.reserve(3);
    for (int i = 0; i < 5000; ++i) {
        if (i == 2000)
            table.reserve(20000); // room made with objects in it
        const QString id = QStringLiteral("id%1").arg(i);
        TDOObject* object = objects.make(id);
        ASSERT_TRUE(table.insert(object));
        expected[id] = object;
    }
    expectSame(table, expected, 5100);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.find(QStringLiteral("id1")), nullptr);
    EXPECT_TRUE(table.insert(objects.make(QStringLiteral("id1"))));
    EXPECT_EQ(table.size(), 1u);
}

} // namespace
