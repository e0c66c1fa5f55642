/*
 * Checks how the device description is put together from replaceable sources, and what it holds
 * when they fail. Most cases fill DeviceSources with lambdas and compare the finished texts, so
 * they give the same result on any machine; the last test reads the real one and can check little
 * more than the form.
 */
#include "platform/DeviceInfo.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <boost/json/serialize.hpp>

namespace dv {
namespace {

TEST(DeviceInfo, WindowsElevenIsToldByItsBuild)
{
    struct Case {
        const char *registry;
        qint64 build;
        const char *expected;
    };
    // The switch lies at build 22000: 21999 keeps "Windows 10", 22000 turns it into "Windows 11",
    // and the edition after it is kept. An empty name stays empty whatever the build.
    const Case cases[] = {
        {"Windows 10 Pro", 22631, "Windows 11 Pro"},
        {"Windows 10 Pro", 21999, "Windows 10 Pro"},
        {"Windows 10 Pro", 19045, "Windows 10 Pro"},
        {"Windows 10 Home", 22000, "Windows 11 Home"},
        {"", 22631, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.registry);
        EXPECT_EQ(windowsProductName(QString::fromUtf8(c.registry), c.build), QString::fromUtf8(c.expected));
    }
}

QStringList g_log;
// Qt takes a plain function pointer as message handler, which can't capture anything, so the log
// is a global.
void collect(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_log << text;
}

TEST(DeviceInfo, DescriptionFromTheSourcesAndTheirFailures)
{
    DeviceSources sources;
    sources.computerName = [] { return std::optional<QString>(QStringLiteral("office-pc")); };
    // The 1023 spare kilobytes show that the division by 1024 cuts off: 16384.999 becomes 16384
    // MB, not 16385.
    sources.memoryKilobytes = [] { return std::optional<qint64>(16777216 + 1023); };
    sources.logicalProcessors = [] { return 8; };
    sources.productName = [] { return QStringLiteral("Debian GNU/Linux 12 (bookworm)"); };
    sources.buildText = [] { return QStringLiteral("6.1.0-18-amd64"); };
    sources.machineId = [] { return QStringLiteral("4f2c"); };
    const DeviceDescription good = describeDevice(sources);
    EXPECT_EQ(good.model, u"office-pc");
    EXPECT_EQ(good.display, u"");
    EXPECT_EQ(good.memory, u"16384 MB");
    EXPECT_EQ(good.cores, u"8 Cores");
    EXPECT_EQ(good.os, u"Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)");
    EXPECT_EQ(good.deviceId, u"4f2c");

    sources.computerName = [] { return std::optional<QString>(); };
    sources.memoryKilobytes = [] { return std::optional<qint64>(); };
    sources.machineId = [] { return QString(); };
    g_log.clear();
    // The handler covers just the one call and is put back before the checks, so their own
    // messages are not swallowed.
    const auto previous = qInstallMessageHandler(collect);
    const DeviceDescription bad = describeDevice(sources);
    qInstallMessageHandler(previous);
    EXPECT_EQ(bad.model, u"");
    EXPECT_EQ(bad.memory, u"0 MB");
    EXPECT_EQ(bad.deviceId, u"");
    EXPECT_TRUE(g_log.contains(QStringLiteral("Failed to get computer name")));
    EXPECT_TRUE(g_log.contains(QStringLiteral("Failed to get system memory")));

    // The record still carries the build's identity.
    const DeviceRecord record = DeviceRecord::fromDescription(bad);
    // Compared as text, so the order of the keys is fixed as well. Memory and cores are not part
    // of the record, and the failed sources show up as empty strings rather than missing keys.
    EXPECT_EQ(boost::json::serialize(record.toJson()),
              R"x({"app":"Dravonel Windows 7.2.3","model":"","os":"Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)",)x"
              R"("version":224,"platform":64,"deviceId":""})");
}

TEST(DeviceInfo, TheSystemNameFollowsTheBuildNumber)
{
    struct Case {
        const char *product;
        const char *build;
        const char *os;
    };
    const Case cases[] = {
        {"Windows 10 Pro", "22631", "Windows 11 Pro (22631)"},
        {"Windows 10 Pro", "19045", "Windows 10 Pro (19045)"},
        // A kernel release is no build number: a "10" in the name stays.
        {"Ubuntu 22.10", "6.1.0-22000-amd64", "Ubuntu 22.10 (6.1.0-22000-amd64)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        // Just the two sources that make up the system name are replaced, as nothing else is
        // compared.
        DeviceSources sources;
        sources.productName = [&] { return QString::fromUtf8(c.product); };
        sources.buildText = [&] { return QString::fromUtf8(c.build); };
        EXPECT_EQ(describeDevice(sources).os, QString::fromUtf8(c.os));
    }
}

TEST(DeviceInfo, ThisMachineIsReadOnceAndDescribedInFull)
{
    const DeviceDescription first = QCoro::waitFor(readDeviceInfo());
    // The values differ between machines, so only the units are checked, and that the core count
    // does not begin with 0.
    EXPECT_TRUE(first.memory.endsWith(QStringLiteral(" MB")));
    EXPECT_TRUE(first.cores.endsWith(QStringLiteral(" Cores")));
    EXPECT_FALSE(first.cores.startsWith(u'0'));
    const DeviceDescription second = QCoro::waitFor(readDeviceInfo());
    EXPECT_EQ(second.deviceId, first.deviceId);
    EXPECT_EQ(second.os, first.os);
}

} // namespace
} // namespace dv
