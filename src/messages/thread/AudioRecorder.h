#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace dv {

// What a voice message is recorded as.
struct RecordingFormat {
    QString codec = QStringLiteral("aac-lc");
    int bitRate = 128000;
    int sampleRate = 44100;
    int channels = 2;
    // No automatic gain, echo cancelling or noise suppression.
    bool automaticGain = false;
    bool echoCancelling = false;
    bool noiseSuppression = false;
    static QString extension() { return QStringLiteral(".m4a"); }
};

// The microphone as the composer sees it. The calls of one recorder run one at a time
// on the interface thread.
class AudioRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The microphone permission. A desktop grants it: the system asks no one.
    virtual bool requestPermission() { return true; }
    // The names of the audio input devices; none means no microphone.
    virtual QStringList inputDevices() = 0;
    // Starts recording into the file; false when the recording could not start.
    virtual QCoro::Task<bool> start(QString path, RecordingFormat format) = 0;
    virtual bool isRecording() const = 0;
    // Stops and gives the file once it is complete, or none.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
};

// The recorder of the product, on Qt Multimedia's capture session.
AudioRecorder *makeAudioRecorder(QObject *parent);

} // namespace dv
