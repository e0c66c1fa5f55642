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

// Completes when the recorder reaches the state or fails, or after the wait.
QCoro::Task<bool> reached(QMediaRecorder *recorder, QMediaRecorder::RecorderState wanted, int waitMs)
{
    if (recorder->recorderState() == wanted)
        co_return true;
    QPointer<QMediaRecorder> guard(recorder);
    auto *timer = new KitTimer;
    timer->setSingleShot(true);
    bool done = false;
    bool ok = false;
    auto *waiter = new QObject;
    QObject::connect(recorder, &QMediaRecorder::recorderStateChanged, waiter,
                     [&, wanted](QMediaRecorder::RecorderState state) {
                         if (state == wanted && !done) {
                             done = ok = true;
                             Q_EMIT timer->timeout();
                         }
                     });
    QObject::connect(recorder, &QMediaRecorder::errorOccurred, waiter,
                     [&](QMediaRecorder::Error, const QString &text) {
                         qInfo().noquote() << "recording:" << text;
                         if (!done) {
                             done = true;
                             Q_EMIT timer->timeout();
                         }
                     });
    timer->start(waitMs);
    co_await qCoro(timer, &KitTimer::timeout);
    delete waiter;
    timer->deleteLater();
    co_return ok && guard;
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
    const bool started = co_await reached(recorder, QMediaRecorder::RecordingState, kAnswerMs);
    co_return started;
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
