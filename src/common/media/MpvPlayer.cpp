/*
 * Plays sound and video through libmpv and turns its events into the player's signals. Commands
 * and property changes are sent without waiting; the results come back as events, which a wake-up
 * from mpv queues for drainEvents() on the player's own thread. For video, a widget draws the
 * frames through a render context bound to the player's handle, which must be freed before the
 * handle is destroyed. If mpv can't be created or started the handle stays null: open() then
 * reports a failure and the other controls send nothing.
 */
#include "MpvPlayer.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtGui/QOpenGLContext>
#include <QtGui/QOpenGLFunctions>
#include <QtOpenGLWidgets/QOpenGLWidget>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <algorithm>
#include <clocale>
#include <thread>
#include <vector>

namespace dv {

namespace {

// drainEvents is looked up by name at run time, so it must stay a slot or invokable under exactly
// this name.
void wakeUp(void *player)
{
    // Any thread: only queue the draining on the player's own thread.
    QMetaObject::invokeMethod(static_cast<MpvPlayer *>(player), "drainEvents", Qt::QueuedConnection);
}

// Can only answer while an OpenGL context is current, as it is inside initializeGL(), where mpv
// asks for its functions.
void *procAddress(void *, const char *name)
{
    auto *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// Draws the player's video through mpv's render API into the widget's frame
// buffer. The renderer is released before the player's handle goes.
class MpvVideoSurface final : public QOpenGLWidget {
public:
    MpvVideoSurface(MpvPlayer *player, QWidget *parent) : QOpenGLWidget(parent), m_player(player)
    {
        // The player emits this from its destructor on the same thread, so the renderer is gone by
        // the time the emit returns.
        connect(player, &MpvPlayer::closing, this, [this] { release(); });
    }
    ~MpvVideoSurface() override { release(); }

protected:
    void initializeGL() override
    {
        // The context can go before the widget does, for example when the widget moves to another
        // window. Qt then calls initializeGL() again and a new renderer is made for the new
        // context.
        connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] { release(); }, Qt::DirectConnection);
        if (!m_player || !m_player->handle())
            return;
        mpv_opengl_init_params gl{procAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        // mpv allows one renderer per player, so a second surface for the same player ends up
        // here. With a null renderer paintGL() just fills the widget with black.
        if (mpv_render_context_create(&m_renderer, m_player->handle(), params) < 0) {
            qWarning() << "mpv: no video renderer";
            m_renderer = nullptr;
            return;
        }
        mpv_render_context_set_update_callback(m_renderer, &MpvVideoSurface::frameReady, this);
    }

    void paintGL() override
    {
        if (!m_renderer) {
            auto *gl = context()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        // The frame buffer is measured in device pixels: a widget 640 wide at a ratio of 1.5 needs
        // 960.
        const qreal ratio = devicePixelRatioF();
        mpv_opengl_fbo fbo{static_cast<int>(defaultFramebufferObject()), static_cast<int>(width() * ratio),
                           static_cast<int>(height() * ratio), 0};
        // OpenGL counts rows from the bottom, so without the flip the picture would stand on its
        // head.
        int flip = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_renderer, params);
    }

private:
    static void frameReady(void *surface)
    {
        auto *self = static_cast<MpvVideoSurface *>(surface);
        // mpv may call from a thread of its own and forbids rendering inside the callback, so only
        // a repaint is queued on the widget's thread.
        QMetaObject::invokeMethod(self, [self] { self->update(); }, Qt::QueuedConnection);
    }

    void release()
    {
        if (!m_renderer)
            return;
        // Freeing the renderer deletes OpenGL objects, which needs their context current. Several
        // paths lead here, so the pointer is cleared to make later calls do nothing.
        makeCurrent();
        mpv_render_context_free(m_renderer);
        m_renderer = nullptr;
        doneCurrent();
    }

    QPointer<MpvPlayer> m_player;
    mpv_render_context *m_renderer = nullptr;
};

} // namespace

MpvPlayer::MpvPlayer(Settings settings, QObject *parent) : MediaPlayer(parent), m_settings(std::move(settings))
{
    // libmpv refuses to start under a locale that writes numbers otherwise.
    std::setlocale(LC_NUMERIC, "C");
    m_mpv = mpv_create();
    if (!m_mpv) {
        qWarning() << "mpv: could not create a player";
        return;
    }
    // These options must be set before mpv_initialize(). A refused one is logged and the start
    // goes on.
    const auto option = [this](const char *name, const QByteArray &value) {
        if (mpv_set_option_string(m_mpv, name, value.constData()) < 0)
            qWarning() << "mpv: option" << name << "refused";
    };
    // The user's mpv configuration, scripts and key bindings stay out of the app.
    option("config", "no");
    option("load-scripts", "no");
    option("ytdl", "no");
    option("terminal", "no");
    option("input-default-bindings", "no");
    option("input-vo-keyboard", "no");
    option("osc", "no");
    option("idle", "yes");
    // At the end the source stays loaded and paused, so that it can be played again.
    option("keep-open", "yes");
    option("hwdec", "auto");
    // The render API used by the video surface works only with the "libmpv" output.
    option("vo", m_settings.video ? "libmpv" : "null");
    if (!m_settings.video) {
        option("vid", "no");
        option("audio-display", "no");
    }
    // Applied after the options above, so an entry of the same name in the settings replaces the
    // built-in value.
    for (const auto &[name, value] : m_settings.options)
        option(name.constData(), value);
    if (!m_settings.audioOutput.isEmpty())
        option("ao", m_settings.audioOutput.toUtf8());
    if (mpv_initialize(m_mpv) < 0) {
        qWarning() << "mpv: could not start the player";
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    // mpv reports each observed property once right away, so signals can arrive before a source is
    // opened.
    mpv_observe_property(m_mpv, 0, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, 0, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, 0, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, 0, "eof-reached", MPV_FORMAT_FLAG);
    mpv_set_wakeup_callback(m_mpv, wakeUp, this);
}

MpvPlayer::~MpvPlayer()
{
    if (!m_mpv)
        return;
    // The order matters: the surfaces free their renderers first, then the wake-ups end, and only
    // then is the handle destroyed.
    Q_EMIT closing();
    // After this returns mpv calls no more wake-ups; queued ones die with us.
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    // Shutting the core down waits for its threads; the interface does not.
    std::thread([handle = m_mpv] { mpv_terminate_destroy(handle); }).detach();
    m_mpv = nullptr;
}

void MpvPlayer::command(std::initializer_list<QByteArray> arguments)
{
    if (!m_mpv)
        return;
    std::vector<const char *> list;
    for (const auto &argument : arguments)
        list.push_back(argument.constData());
    // mpv finds the end of the argument list by this null pointer.
    list.push_back(nullptr);
    if (mpv_command_async(m_mpv, 0, list.data()) < 0)
        qWarning() << "mpv: command" << list.front() << "refused";
}

void MpvPlayer::setFlag(const char *name, bool value)
{
    if (!m_mpv)
        return;
    // mpv reads a flag as an int, so a bool can't be passed in its place. It copies the value
    // during the call, so a local is enough.
    int flag = value ? 1 : 0;
    mpv_set_property_async(m_mpv, 0, name, MPV_FORMAT_FLAG, &flag);
}

void MpvPlayer::open(const QString &source)
{
    if (!m_mpv) {
        Q_EMIT failed(QStringLiteral("no player"));
        return;
    }
    m_opened = true;
    m_paused = false;
    // Cleared here, so that the later report that the end is no longer reached finds nothing
    // changed and sends no signal.
    m_ended = false;
    m_position = 0;
    m_duration = 0;
    // A source that played to its end leaves mpv paused because of keep-open; without this the
    // next one would load and stand still.
    setFlag("pause", false);
    command({QByteArrayLiteral("loadfile"), source.toUtf8(), QByteArrayLiteral("replace")});
}

void MpvPlayer::play()
{
    if (m_ended)
        seek(0); // from the start again, as a play button does after the end
    setFlag("pause", false);
}

// The paused state and its signal follow when mpv reports the change, not here.
void MpvPlayer::pause() { setFlag("pause", true); }

void MpvPlayer::stop()
{
    m_opened = false;
    m_ended = false;
    command({QByteArrayLiteral("stop")});
}

void MpvPlayer::seek(double seconds)
{
    // The time goes as text with three decimals, 12.3456 as "12.346". Without "absolute" mpv would
    // take it as a distance from the current position.
    command({QByteArrayLiteral("seek"), QByteArray::number(seconds, 'f', 3), QByteArrayLiteral("absolute")});
}

void MpvPlayer::setVolume(double volume)
{
    m_volume = std::clamp(volume, 0.0, 100.0);
    if (m_mpv)
        mpv_set_property_async(m_mpv, 0, "volume", MPV_FORMAT_DOUBLE, &m_volume);
}

QWidget *MpvPlayer::createVideoSurface(QWidget *parent)
{
    return m_settings.video ? new MpvVideoSurface(this, parent) : nullptr;
}

void MpvPlayer::drainEvents()
{
    // A slot may delete the player while an event is handled, so the loop looks at this pointer
    // before it touches the handle again.
    QPointer<MpvPlayer> self(this);
    while (self && m_mpv) {
        // With a timeout of 0 this never blocks; an empty queue gives MPV_EVENT_NONE, which ends
        // the loop.
        const mpv_event *event = mpv_wait_event(m_mpv, 0);
        switch (event->event_id) {
        case MPV_EVENT_NONE:
        case MPV_EVENT_SHUTDOWN:
            return;
        case MPV_EVENT_FILE_LOADED:
            Q_EMIT opened();
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            // mpv sends this event when playback first starts too, so the signal doesn't always
            // follow a call of seek().
            Q_EMIT seeked();
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            // An end through stop or a replaced source is no failure and is passed over.
            if (end->reason == MPV_END_FILE_REASON_ERROR)
                Q_EMIT failed(QString::fromUtf8(mpv_error_string(end->error)));
            break;
        }
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *property = static_cast<const mpv_event_property *>(event->data);
            handlePropertyChange(property->name, property->format, property->data);
            break;
        }
        default:
            break;
        }
    }
}

void MpvPlayer::handlePropertyChange(const char *name, int format, void *data)
{
    const std::string_view property(name);
    // A property without a value arrives with another format and no data, so the format is checked
    // before the pointer is read.
    if (format == MPV_FORMAT_DOUBLE) {
        const double value = *static_cast<const double *>(data);
        if (property == "time-pos") {
            m_position = value;
            Q_EMIT positionChanged(value);
        } else if (property == "duration") {
            m_duration = value;
            Q_EMIT durationChanged(value);
        } else if (property == "volume") {
            m_volume = value;
        }
    } else if (format == MPV_FORMAT_FLAG && property == "pause") {
        m_paused = *static_cast<const int *>(data) != 0;
        Q_EMIT playingChanged(isPlaying());
    } else if (format == MPV_FORMAT_FLAG && property == "eof-reached") {
        const bool reached = *static_cast<const int *>(data) != 0;
        if (reached == m_ended)
            return;
        // Stored before the signals, so that a slot calling play() on ended() starts from the
        // beginning again.
        m_ended = reached;
        Q_EMIT playingChanged(isPlaying());
        if (reached)
            Q_EMIT ended();
    }
}

} // namespace dv
