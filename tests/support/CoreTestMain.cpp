// Test main for libraries without a GUI: a QCoreApplication, so the model
// layer is proven to run headless.
#include "TestEnvironment.h"
#include "TesselBase/TBTranslations.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    velloc::test::isolateHome();
    QCoreApplication app(argc, argv);
    TBInstallTranslations(QStringLiteral("velloc"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
