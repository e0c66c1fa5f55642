#include "messages/thread/QtAudioRecorder.h"

#include "common/clock/KitTimer.h"

#include <QtCore/QDebug>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtMultimedia/QAudioDevice>
#include <QtMultimedia/QAudioInput>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QMediaFormat>
#include <QtMultimedia/QMediaRecorder>

#include <QCoro/QCoroSignal>

#include <functional>

namespace dv {

QtAudioRecorder::QtAudioRecorder(QObject *parent) : AudioRecorder(parent) {}

QtAudioRecorder::~QtAudioRecorder()
{
    if (m_recorder)
        m_recorder->stop();
}

QStringList QtAudioRecorder::inputDevices()
{
    QStringList names;
    for (const QAudioDevice &device : QMediaDevices::audioInputs())
        names.append(device.description());
    return names;
}

namespace {

// Completes with true once `done` holds (checked now and after every change of the
// recorder's state or duration), with false when the recorder fails or the wait ends.
QCoro::Task<bool> until(QMediaRecorder *recorder, std::function<bool()> done, int waitMs)
{
    if (done())
        co_return true;
    QPointer<QMediaRecorder> guard(recorder);
    auto *timer = new KitTimer;
    timer->setSingleShot(true);
    bool over = false;
    bool ok = false;
    auto *waiter = new QObject;
    const auto check = [&] {
        if (!over && done()) {
            over = ok = true;
            Q_EMIT timer->timeout();
        }
    };
    QObject::connect(recorder, &QMediaRecorder::recorderStateChanged, waiter, check);
    QObject::connect(recorder, &QMediaRecorder::durationChanged, waiter, check);
    QObject::connect(recorder, &QMediaRecorder::errorOccurred, waiter,
                     [&](QMediaRecorder::Error, const QString &text) {
                         qInfo().noquote() << "recording:" << text;
                         if (!over) {
                             over = true;
                             Q_EMIT timer->timeout();
                         }
                     });
    timer->start(waitMs);
    co_await qCoro(timer, &KitTimer::timeout);
    delete waiter;
    timer->deleteLater();
    co_return ok && guard;
}

QCoro::Task<bool> reached(QMediaRecorder *recorder, QMediaRecorder::RecorderState wanted, int waitMs)
{
    return until(recorder, [recorder, wanted] { return recorder->recorderState() == wanted; }, waitMs);
}

} // namespace

QCoro::Task<bool> QtAudioRecorder::start(QString path, RecordingFormat format)
{
    if (QMediaDevices::audioInputs().isEmpty())
        co_return false;
    // A recorder of an earlier recording goes before its session.
    m_recorder.reset();
    m_input.reset();
    m_session.reset();
    m_session = std::make_unique<QMediaCaptureSession>();
    m_input = std::make_unique<QAudioInput>(QMediaDevices::defaultAudioInput());
    m_recorder = std::make_unique<QMediaRecorder>();
    m_session->setAudioInput(m_input.get());
    m_session->setRecorder(m_recorder.get());
    QMediaFormat container(QMediaFormat::Mpeg4Audio);
    container.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m_recorder->setMediaFormat(container);
    m_recorder->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    m_recorder->setAudioBitRate(format.bitRate);
    m_recorder->setAudioSampleRate(format.sampleRate);
    m_recorder->setAudioChannelCount(format.channels);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
    m_path = path;
    QMediaRecorder *recorder = m_recorder.get();
    m_recorder->record();
    if (!co_await reached(recorder, QMediaRecorder::RecordingState, kAnswerMs))
        co_return false;
    // The recorder says it records before its pipeline delivers sound (up to two seconds
    // later on GStreamer): started means the first sound is in, so that the composer's
    // time counts what the file holds. A source that stays silent past the wait still
    // records; its stop tells what came of it.
    if (!co_await until(recorder, [recorder] { return recorder->duration() > 0; }, kFirstSoundMs))
        qInfo().noquote() << "recording: no sound yet after" << kFirstSoundMs << "ms";
    co_return recorder->recorderState() == QMediaRecorder::RecordingState;
}

bool QtAudioRecorder::isRecording() const
{
    return m_recorder && m_recorder->recorderState() == QMediaRecorder::RecordingState;
}

QCoro::Task<std::optional<QString>> QtAudioRecorder::stop()
{
    if (!m_recorder)
        co_return std::nullopt;
    QMediaRecorder *recorder = m_recorder.get();
    const QString wanted = m_path;
    recorder->stop();
    co_await reached(recorder, QMediaRecorder::StoppedState, kAnswerMs);
    // The recorder may have added its own extension: the file it wrote is the one sent.
    QString written = recorder->actualLocation().toLocalFile();
    if (written.isEmpty())
        written = wanted;
    if (!QFileInfo(written).isFile() || QFileInfo(written).size() == 0)
        co_return std::nullopt;
    co_return written;
}

} // namespace dv
