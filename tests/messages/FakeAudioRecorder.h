#pragma once

#include "messages/thread/AudioRecorder.h"

namespace dv::test {

// A microphone that records nothing: it starts at once (or refuses), and its stop hands
// back the path it was given.
class FakeAudioRecorder : public AudioRecorder {
public:
    QStringList devices{QStringLiteral("Built-in microphone")};
    bool startSucceeds = true;
    bool recording = false;
    QString path;
    int starts = 0;
    int stops = 0;

    QStringList inputDevices() override { return devices; }
    QCoro::Task<bool> start(QString file, RecordingFormat) override
    {
        ++starts;
        if (!startSucceeds)
            co_return false;
        path = file;
        recording = true;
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
