#include "TesselBase/TBLoadAction.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
QStringList& ran()
{
    static QStringList list;
    return list;
}
} // namespace

// Registered in an order unlike the one they must run in.
TB_LOAD_ACTION(Zebra) { ran() << QStringLiteral("Zebra"); }
TB_LOAD_ACTION_WITH_PRIORITY(Late, 10) { ran() << QStringLiteral("Late"); }
TB_LOAD_ACTION(Apple) { ran() << QStringLiteral("Apple"); }
TB_LOAD_ACTION_WITH_PRIORITY(Early, -5) { ran() << QStringLiteral("Early"); }
TB_LOAD_ACTION(Failing) { throw std::runtime_error("broken set-up"); }

TEST(LoadActions, RunOnceByPriorityThenNameAndLateRegistrationsRunAtOnce)
{
    // Static initialisation registers, it does not run.
    EXPECT_TRUE(ran().isEmpty());
    EXPECT_FALSE(TBHaveInvokedRegisteredLoadActions());

    TBRegisterLoadAction("Mango", [] { ran() << QStringLiteral("Mango"); });
    TBInvokeRegisteredLoadActions();
    // A failing action is logged and the others still run.
    EXPECT_EQ(ran(), (QStringList{QStringLiteral("Early"), QStringLiteral("Apple"), QStringLiteral("Mango"),
                                  QStringLiteral("Zebra"), QStringLiteral("Late")}));
    EXPECT_TRUE(TBHaveInvokedRegisteredLoadActions());

    TBInvokeRegisteredLoadActions();
    EXPECT_EQ(ran().size(), 5);

    TBRegisterLoadAction("AfterLaunch", [] { ran() << QStringLiteral("AfterLaunch"); });
    EXPECT_EQ(ran().last(), QStringLiteral("AfterLaunch"));
    TBInvokeRegisteredLoadActions();
    EXPECT_EQ(ran().size(), 6);
}
