#include "platform/DeviceInfo.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSysInfo>
#include <QtCore/QThread>

namespace dv {

namespace {

QString readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(64 * 1024));
}

std::optional<qint64> memTotalKilobytes()
{
    static const QRegularExpression line(QStringLiteral("^MemTotal:\\s*(\\d+)\\s*kB"),
                                         QRegularExpression::MultilineOption);
    const auto match = line.match(readSmallFile(QStringLiteral("/proc/meminfo")));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 kilobytes = match.captured(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(kilobytes) : std::nullopt;
}

} // namespace

QString windowsProductName(const QString &registryName, qint64 build)
{
    if (build > 21999) {
        QString name = registryName;
        return name.replace(QStringLiteral("10"), QStringLiteral("11"));
    }
    return registryName;
}

QString memoryText(qint64 kilobytes)
{
    return QString::number(std::max<qint64>(0, kilobytes) / 1024) + QStringLiteral(" MB");
}

DeviceSources systemDeviceSources()
{
    DeviceSources sources;
    sources.computerName = []() -> std::optional<QString> {
        const QString name = QSysInfo::machineHostName();
        if (name.isEmpty())
            return std::nullopt;
        return name;
    };
    sources.memoryKilobytes = memTotalKilobytes;
    sources.logicalProcessors = [] { return QThread::idealThreadCount(); };
    sources.productName = [] { return QSysInfo::prettyProductName(); };
    sources.buildText = [] { return QSysInfo::kernelVersion(); };
    sources.machineId = [] { return readSmallFile(QStringLiteral("/etc/machine-id")).trimmed(); };
    return sources;
}

DeviceDescription describeDevice(const DeviceSources &sources)
{
    DeviceDescription description;
    const std::optional<QString> name = sources.computerName ? sources.computerName() : std::nullopt;
    if (!name)
        qDebug().noquote() << "Failed to get computer name";
    description.model = name.value_or(QString());
    const std::optional<qint64> kilobytes = sources.memoryKilobytes ? sources.memoryKilobytes() : std::nullopt;
    if (!kilobytes)
        qDebug().noquote() << "Failed to get system memory";
    description.memory = memoryText(kilobytes.value_or(0));
    const int cores = sources.logicalProcessors ? std::max(0, sources.logicalProcessors()) : 0;
    description.cores = QString::number(cores) + QStringLiteral(" Cores");
    const QString product = sources.productName ? sources.productName() : QString();
    const QString build = sources.buildText ? sources.buildText() : QString();
    // A Windows 11 registry still names itself Windows 10: its build number tells. Other
    // systems give no bare number here (a kernel release) and keep their name.
    bool numeric = false;
    const qint64 buildNumber = build.toLongLong(&numeric);
    description.os = (numeric ? windowsProductName(product, buildNumber) : product) + QStringLiteral(" (") + build + u')';
    description.deviceId = sources.machineId ? sources.machineId() : QString();
    return description;
}

QCoro::Task<DeviceDescription> readDeviceInfo()
{
    static std::optional<DeviceDescription> cached;
    if (!cached)
        cached = describeDevice(systemDeviceSources());
    // A copy: the task's promise moves from what it is given, and the cache must stay.
    DeviceDescription copy = *cached;
    co_return copy;
}

DeviceRecord DeviceRecord::fromDescription(const DeviceDescription &description)
{
    DeviceRecord record;
    record.app = appText();
    record.model = description.model;
    record.os = description.os;
    record.deviceId = description.deviceId;
    return record;
}

QString DeviceRecord::appText()
{
    return QStringLiteral("Dravonel ") + kPlatformName.toString() + u' ' + kVersionText.toString();
}

boost::json::object DeviceRecord::toJson() const
{
    auto text = [](const QString &value) {
        const QByteArray utf8 = value.toUtf8();
        return boost::json::string(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    };
    boost::json::object json;
    json["app"] = text(app);
    json["model"] = text(model);
    json["os"] = text(os);
    json["version"] = version;
    json["platform"] = platform;
    json["deviceId"] = text(deviceId);
    return json;
}

} // namespace dv
