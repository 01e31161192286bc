// Test main for widget code: a QApplication on the offscreen platform unless
// the caller chose another.
#include "TestEnvironment.h"
#include "TesselBase/TBTranslations.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    velloc::test::isolateHome();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TBInstallTranslations(QStringLiteral("velloc"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
