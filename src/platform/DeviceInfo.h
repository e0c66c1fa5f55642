#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <boost/json/object.hpp>

#include <functional>
#include <optional>

namespace dv {

// This build's identity as the server knows it. The server keys device resets and
// kicks on the platform code, so the desktop build keeps the code and name of the
// desktop platform it was made for.
inline constexpr int kPlatformCode = 64;
inline constexpr QStringView kPlatformName = u"Windows";
inline constexpr QStringView kVersionText = u"7.2.3";
inline constexpr int kBuildNumber = 224;

// What the platform tells about the machine, each value a text.
struct DeviceDescription {
    QString model;   // the computer's name, "" when unknown
    QString display; // always ""
    QString memory;  // "<megabytes> MB"
    QString cores;   // "<logical processors> Cores"
    QString os;      // "<product name> (<build or kernel version>)"
    QString deviceId;
};

// The raw values a description is made of; each reader gives none when the platform
// cannot say.
struct DeviceSources {
    std::function<std::optional<QString>()> computerName;
    std::function<std::optional<qint64>()> memoryKilobytes;
    std::function<int()> logicalProcessors;
    std::function<QString()> productName;
    std::function<QString()> buildText;
    std::function<QString()> machineId;
};

// The Windows product name for a build: builds above 21999 are Windows 11, although
// the registry still says "10" there.
QString windowsProductName(const QString &registryName, qint64 build);
// "<kilobytes / 1024, rounded down> MB".
QString memoryText(qint64 kilobytes);

// The sources of this machine: host name, /proc/meminfo, the processor count, the
// distribution's name, the kernel version and /etc/machine-id.
DeviceSources systemDeviceSources();
// Reads every value; a value that cannot be read gives "" or 0 and a log line.
DeviceDescription describeDevice(const DeviceSources &sources);

// The description of this machine, read once per run; later calls give the same.
QCoro::Task<DeviceDescription> readDeviceInfo();

// The device sent with "auth/login" and with every join of the realtime channel.
struct DeviceRecord {
    QString app;
    QString model;
    QString os;
    int version = kBuildNumber;
    int platform = kPlatformCode;
    QString deviceId;

    static DeviceRecord fromDescription(const DeviceDescription &description);
    // "Dravonel Windows 7.2.3".
    static QString appText();
    // The six keys in the server's order: app, model, os, version, platform, deviceId.
    boost::json::object toJson() const;

    bool operator==(const DeviceRecord &) const = default;
};

} // namespace dv
