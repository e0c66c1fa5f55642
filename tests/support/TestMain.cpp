#include "TestFolders.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStandardPaths>

#ifdef DV_TEST_GUI
#include <QtWidgets/QApplication>
#endif

#include <gtest/gtest.h>

namespace {

// Every test starts with empty folders of its own, so none touches the home folder
// and none sees what another left.
class FreshFolders : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { dv::test::enterFreshFolders(); }
    void OnTestEnd(const ::testing::TestInfo &) override { dv::test::leaveFolders(); }
};

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", "Asia/Tehran");
    // Keeps Qt's own standard paths away from the real home folder as well.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("DravonelTests"));

#ifdef DV_TEST_GUI
    QApplication app(argc, argv);
    QApplication::setLayoutDirection(Qt::RightToLeft);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshFolders);
    return RUN_ALL_TESTS();
}
