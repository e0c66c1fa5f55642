#pragma once

#include "messages/thread/AudioRecorder.h"

#include <memory>

class QAudioInput;
class QMediaCaptureSession;
class QMediaRecorder;

namespace dv {

// The recorder on QMediaCaptureSession, QAudioInput and QMediaRecorder: AAC in an MP4
// audio file at the format's rates, from the system's default input. It has started once
// the first sound is in the file.
class QtAudioRecorder : public AudioRecorder {
    Q_OBJECT
public:
    // How long start and stop wait for the recorder's answer.
    static constexpr int kAnswerMs = 3000;
    // How long start waits, once recording, for the first sound to reach the file.
    static constexpr int kFirstSoundMs = 5000;

    explicit QtAudioRecorder(QObject *parent = nullptr);
    ~QtAudioRecorder() override;

    QStringList inputDevices() override;
    QCoro::Task<bool> start(QString path, RecordingFormat format) override;
    bool isRecording() const override;
    QCoro::Task<std::optional<QString>> stop() override;

private:
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QMediaRecorder> m_recorder;
    QString m_path;
};

} // namespace dv
