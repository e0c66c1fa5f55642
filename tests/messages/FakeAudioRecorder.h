#pragma once

#include "common/clock/KitSleep.h"
#include "messages/thread/AudioRecorder.h"

#include <chrono>

namespace dv::test {

// A microphone that records nothing: it starts at once, after its warm-up, or refuses,
// and its stop hands back the path it was given.
class FakeAudioRecorder : public AudioRecorder {
public:
    QStringList devices{QStringLiteral("Built-in microphone")};
    bool startSucceeds = true;
    bool recording = false;
    QString path;
    int starts = 0;
    int stops = 0;
    // How long the first sound takes to come in after the start, on the kit clock.
    int warmUpMs = 0;

    QStringList inputDevices() override { return devices; }
    QCoro::Task<bool> start(QString file, RecordingFormat) override
    {
        ++starts;
        if (!startSucceeds)
            co_return false;
        path = file;
        recording = true;
        if (warmUpMs > 0)
            co_await kitSleep(std::chrono::milliseconds(warmUpMs));
        co_return true;
    }
    bool isRecording() const override { return recording; }
    QCoro::Task<std::optional<QString>> stop() override
    {
        ++stops;
        recording = false;
        co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    }
};

} // namespace dv::test
