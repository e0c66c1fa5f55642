/*
 * Lets the user write a message, or hold a button to record one, and hands the result to the owner
 * through callbacks. The text lives both in the input box and in a TextController; two handlers
 * keep them equal, with m_syncing stopping one from setting off the other. Recording runs in two
 * coroutines, one begun by the press and one after the release, which share m_recording,
 * m_starting and m_releasedWhileStarting so that a release during a slow start is not lost. When
 * the text or the recording state changes, refresh() decides which buttons show and then fits the
 * input and places the buttons.
 */
#include "messages/thread/MessageComposer.h"

#include "common/clock/KitTimer.h"
#include "common/controls/Buttons.h"
#include "common/controls/Surface.h"
#include "common/controls/TextController.h"
#include "common/messages/AppToast.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/text/LineBreaks.h"
#include "common/theme/AppPalette.h"
#include "messages/thread/AudioRecorder.h"
#include "messages/thread/ReplyPreview.h"
#include "messages/thread/ThreadLook.h"
#include "platform/KnownFolders.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kBarButton = 40;
constexpr int kBarMargin = 5;
constexpr int kBarPadding = 5;
constexpr double kBarRadius = 15;

class RecordingDot : public QWidget {
public:
    explicit RecordingDot(QWidget *parent) : QWidget(parent) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF4, 0x43, 0x36));
        painter.drawEllipse(QRectF(rect()));
    }
};

// The buttons are children of the bar but in no layout, so placeButtons() has to set their
// geometry. The icon's name also serves as object name and accessible name.
AppIconButton *barButton(const QString &icon, QWidget *parent)
{
    auto *button = new AppIconButton({.radius = kBarButton / 2.0, .background = QColor(Qt::transparent),
                                      .icon = AppIcon::mdi(icon), .iconSize = 26, .iconColor = PaletteSlot::accent},
                                     parent);
    button->setAccessibleName(icon);
    button->setObjectName(icon);
    return button;
}

} // namespace

// Both pointers may be null: a recorder then comes from makeAudioRecorder(), and setController()
// falls back on a controller of the composer's own.
MessageComposer::MessageComposer(TextController *controller, Callbacks callbacks, AudioRecorder *recorder,
                                 QWidget *parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)), m_recorder(recorder ? recorder : makeAudioRecorder(this))
{
    setObjectName(u"messageComposer"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banner = new ReplyEditBanner(this);
    column->addWidget(m_banner);
    m_bar = new QWidget(this);
    // The bar is a plain widget: eventFilter() paints its background and places the buttons again
    // when it is resized.
    m_bar->installEventFilter(this);
    auto *barLayout = new QVBoxLayout(m_bar);
    // The margin lies outside the painted background and the padding inside it, so the input is
    // set in by 10 at the sides and the bottom. At the top there is only the padding, so the
    // background can meet the banner.
    barLayout->setContentsMargins(kBarMargin + kBarPadding, kBarPadding, kBarMargin + kBarPadding, kBarMargin + kBarPadding);
    m_input = new QPlainTextEdit(m_bar);
    m_input->setObjectName(u"composerInput"_s);
    m_input->setLayoutDirection(Qt::RightToLeft);
    m_input->setFont(appFont(18));
    m_input->setFrameShape(QFrame::NoFrame);
    m_input->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control instead of putting a tab into the message.
    m_input->setTabChangesFocus(true);
    QTextOption option = m_input->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight);
    option.setTextDirection(Qt::RightToLeft);
    m_input->document()->setDefaultTextOption(option);
    m_input->installEventFilter(this);
    keepStoredLineBreaks(*m_input);
    barLayout->addWidget(m_input);
    column->addWidget(m_bar);

    m_send = barButton(u"send"_s, m_bar);
    m_attach = barButton(u"attachment"_s, m_bar);
    m_microphone = barButton(u"microphone"_s, m_bar);
    m_palette = barButton(u"palette"_s, m_bar);
    AppTextOptions timer;
    timer.color = PaletteSlot::text;
    timer.size = 16;
    timer.key = u"recordingTimer"_s;
    m_timer = new AppText(recordingTimerText(0), timer, m_bar);
    m_timer->setLayoutDirection(Qt::LeftToRight);
    m_dot = new RecordingDot(m_bar);
    m_dot->setObjectName(u"recordingDot"_s);

    m_ticks = new KitTimer(this);
    m_ticks->setInterval(kTickMs);
    connect(m_ticks, &KitTimer::timeout, this, [this] {
        // The length is counted in ticks, not read from a clock. The timer text shows it, and
        // stopVoiceRecording() compares it with kShortestMs.
        m_elapsed += kTickMs;
        refresh();
    });
    connect(m_send, &TapArea::tapped, this, &MessageComposer::send);
    connect(m_attach, &TapArea::tapped, this, [this] {
        if (m_callbacks.onAttach)
            m_callbacks.onAttach();
    });
    connect(m_palette, &TapArea::tapped, this, [this] {
        if (m_callbacks.onPalette)
            m_callbacks.onPalette();
    });
    // The task returned is dropped and the coroutine runs on by itself, which is why it checks
    // after waiting that the composer still exists.
    connect(m_microphone, &QAbstractButton::pressed, this, [this] { recordVoiceMessage(); });
    connect(m_microphone, &QAbstractButton::released, this, [this] {
        // Recording goes on for kReleaseDelayMs after the button is let go; stopVoiceRecording()
        // then judges the state as it is at that moment.
        KitTimer::singleShot(kReleaseDelayMs, this, [this] { stopVoiceRecording(); });
    });
    connect(m_banner, &ReplyEditBanner::cancelled, this, [this] {
        if (m_callbacks.onCancel)
            m_callbacks.onCancel();
        // The owner is told first. Clearing the box then empties the controller too, through
        // textEdited().
        m_input->clear();
    });
    connect(m_input, &QPlainTextEdit::textChanged, this, &MessageComposer::textEdited);
    // Comes after the input is built and its signal connected, as it may put the controller's text
    // into the box at once.
    setController(controller);
    refresh();
}

MessageComposer::~MessageComposer()
{
    m_ticks->stop();
}

void MessageComposer::setController(TextController *controller)
{
    // Null is not caught here: it has to go on to the composer's own controller below.
    if (controller && controller == m_controller)
        return;
    // Otherwise later changes to the old controller would still be written into the box.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    if (!controller) {
        // Made at the first need and used again whenever null is passed later.
        if (!m_own)
            m_own = new TextController({}, this);
        controller = m_own;
    }
    m_controller = controller;
    // The holder puts a message's text here for an edit; the box shows it.
    connect(controller, &TextController::textChanged, this, [this](const QString &text) {
        // The flag means the box itself is writing to the controller. Equal text is left alone as
        // well, as setting it again would move the cursor.
        if (m_syncing || text == this->text())
            return;
        // setPlainText() raises the box's own textChanged at once; the flag keeps textEdited()
        // from writing the text back.
        m_syncing = true;
        m_input->setPlainText(text);
        m_input->moveCursor(QTextCursor::End);
        m_syncing = false;
        refresh();
    });
    // The controller's text wins: whatever the box held before is replaced by it.
    if (controller->text() != text()) {
        m_syncing = true;
        m_input->setPlainText(controller->text());
        m_syncing = false;
    }
}

QString MessageComposer::text() const
{
    return textWithStoredLineBreaks(*m_input);
}

void MessageComposer::textEdited()
{
    if (!m_syncing && m_controller) {
        m_syncing = true;
        m_controller->setText(text());
        m_syncing = false;
    }
    // Runs during a sync as well, since the buttons and the height depend on the text wherever it
    // came from.
    refresh();
}

void MessageComposer::setTargets(const std::optional<ThreadMessage> &editing,
                                 const std::optional<ThreadMessage> &replyingTo)
{
    // Read before the banner changes. The input takes the focus only when a target appears where
    // there was none, not when one replaces another.
    const bool had = m_banner->hasTarget();
    m_banner->setTarget(editing, replyingTo);
    if (m_banner->hasTarget() && !had)
        m_input->setFocus();
    // The bar's top corners are square under a banner, so it has to be painted again.
    m_bar->update();
}

bool MessageComposer::hasSquareTop() const
{
    return m_banner->hasTarget();
}

void MessageComposer::send()
{
    // Taken and handed over before the clear, which also empties the controller through
    // textEdited().
    const QString whole = text();
    if (m_callbacks.onSend)
        m_callbacks.onSend(whole);
    m_input->clear();
}

void MessageComposer::toast(const QString &text) const
{
    if (m_callbacks.toast)
        m_callbacks.toast(text);
    else
        showToast(text);
}

QCoro::Task<> MessageComposer::recordVoiceMessage()
{
    // There is one recording at a time: a press while another is starting or running is ignored.
    if (m_recording || m_starting)
        co_return;
    if (!m_recorder->requestPermission())
        m_recorder->requestPermission();
    // Checked before any state changes, so there is nothing to undo when no device is found.
    if (m_recorder->inputDevices().isEmpty()) {
        toast(u"میکروفن شناسایی نشد!"_s);
        co_return;
    }
    // The state is set before the wait below, because the release can arrive during it and
    // stopVoiceRecording() reads m_starting.
    m_recording = true;
    m_starting = true;
    m_releasedWhileStarting = false;
    m_elapsed = 0;
    refresh();
    const QString folder = KnownFolders::applicationSupport() + u"/temp"_s;
    QDir().mkpath(folder);
    // The time in milliseconds names the file, which keeps one recording from overwriting an
    // earlier one.
    const QString path = folder + u'/' + QString::number(QDateTime::currentMSecsSinceEpoch()) + RecordingFormat::extension();
    // The coroutine does not keep the composer alive. After each wait, self has to be checked
    // before a member is touched.
    QPointer<MessageComposer> self(this);
    QCoro::Task<bool> starting = m_recorder->start(path, RecordingFormat{});
    const bool started = co_await starting;
    if (!self)
        co_return;
    m_starting = false;
    if (!started) {
        // A recorder that cannot start leaves no indicator behind.
        m_recording = false;
        m_elapsed = 0;
        refresh();
        toast(u"میکروفن شناسایی نشد!"_s);
        co_return;
    }
    // The ticks start only now, so the recorder's warm-up counts neither in the time shown nor
    // towards the shortest length.
    m_ticks->start();
    refresh();
    // The button was let go during the start, so the recording ends at once. m_elapsed is still 0
    // here, so unless stopping itself outlasts kShortestMs, the user gets the hint instead of a
    // message.
    if (std::exchange(m_releasedWhileStarting, false))
        co_await stopVoiceRecording();
}

QCoro::Task<> MessageComposer::stopVoiceRecording()
{
    // Too early to stop: the wish is noted, and recordVoiceMessage() carries it out once the
    // recorder has started.
    if (m_starting) {
        m_releasedWhileStarting = true;
        co_return;
    }
    // A release also follows a press that recorded nothing, as when no device was found; then only
    // the view is brought up to date.
    if (!m_recorder->isRecording()) {
        refresh();
        co_return;
    }
    QPointer<MessageComposer> self(this);
    QCoro::Task<std::optional<QString>> stopping = m_recorder->stop();
    const std::optional<QString> path = co_await stopping;
    if (!self)
        co_return;
    m_ticks->stop();
    // A length of exactly kShortestMs still counts as too short. That and a missing path get the
    // same hint, and onVoice is not called. m_elapsed is read here before it is reset below.
    if (!path || m_elapsed <= kShortestMs)
        toast(u"برای ضبط صدا آیکن میکروفن را نگه دارید."_s);
    else if (m_callbacks.onVoice)
        m_callbacks.onVoice(*path);
    m_recording = false;
    m_elapsed = 0;
    refresh();
}

void MessageComposer::refresh()
{
    // Spaces count as text: a single one already swaps the attachment and microphone for the send
    // button.
    const bool empty = m_input->document()->isEmpty();
    m_send->setVisible(!empty);
    m_attach->setVisible(empty);
    m_microphone->setVisible(empty);
    // A thread without a colour panel (a chat) shows no palette button.
    m_palette->setVisible(empty && !m_recording && bool(m_callbacks.onPalette));
    m_timer->setVisible(m_recording);
    // The red dot says the sound is going in: not while the recorder warms up.
    m_dot->setVisible(m_recording && !m_starting);
    m_timer->setText(recordingTimerText(m_elapsed));
    // Room for the buttons: 40 at the left, 50 or 90 at the right.
    const QString style = QStringLiteral("QPlainTextEdit { background: transparent; color: %1; padding-left: 40px; "
                                         "padding-right: %2px; }")
                              .arg(AppPalette::text().name())
                              .arg(empty ? 90 : 50);
    // Setting a style sheet makes Qt restyle the widget even when the text is the same, and
    // refresh() runs at every tick and keystroke.
    if (style != m_input->styleSheet())
        m_input->setStyleSheet(style);
    // The order matters: the padding set above changes where lines wrap, which gives the height,
    // and the buttons are placed by the input's geometry.
    fitHeight();
    placeButtons();
    m_bar->update();
}

void MessageComposer::fitHeight()
{
    const QFontMetrics metrics(m_input->font());
    int lines = 0;
    // Wrapped lines count, not just paragraphs: one paragraph over three lines and a short one
    // make 4. A block that is not laid out yet counts as one.
    for (QTextBlock block = m_input->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    // Past kMaxLines the box stops growing and scrolls instead.
    lines = std::clamp(lines, 1, kMaxLines);
    m_input->setFixedHeight(lines * metrics.lineSpacing() + 2 * int(m_input->document()->documentMargin()) + 4);
}

void MessageComposer::placeButtons()
{
    const QRect input = m_input->geometry();
    // The buttons stay at the last line as the box grows. QRect::bottom() is the last row inside:
    // with a top of 5 and a height of 44 it is 48, so y is 9 and the button covers rows 9 to 48.
    const int y = input.bottom() - kBarButton + 1;
    // The start side is the right: attachment, 5, microphone, from the edge inwards.
    int x = input.right() + 1 - kBarButton;
    // isVisibleTo() gives what refresh() chose even before the window is shown, when isVisible()
    // would still be false. Send takes 45 of the 50 pixels of padding; attachment and microphone
    // take 85 of the 90.
    if (m_send->isVisibleTo(m_bar)) {
        m_send->setGeometry(x - 5, y, kBarButton, kBarButton);
    } else {
        m_attach->setGeometry(x, y, kBarButton, kBarButton);
        x -= kBarButton + 5;
        m_microphone->setGeometry(x, y, kBarButton, kBarButton);
    }
    // The palette shares this end with the dot and the timer; refresh() hides it while recording,
    // so they do not show together.
    m_palette->setGeometry(input.left(), y, kBarButton, kBarButton);
    // While recording: the time and the red dot at the far end.
    m_dot->move(input.left() + 8, y + (kBarButton - 8) / 2);
    const QSize timer = m_timer->sizeHint();
    m_timer->setGeometry(m_dot->x() + 8 + 8, y + (kBarButton - timer.height()) / 2, timer.width(), timer.height());
    // These lie over the input, which would otherwise be able to cover them and take their clicks.
    const std::initializer_list<QWidget *> onTop{m_send, m_attach, m_microphone, m_palette, m_timer, m_dot};
    for (QWidget *w : onTop)
        w->raise();
}

void MessageComposer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButtons();
}

bool MessageComposer::eventFilter(QObject *watched, QEvent *event)
{
    // The release is handled along with the press, so the input does not get one half of an Enter
    // that was taken here.
    if (watched == m_input && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The main Enter key only: the keypad's Enter breaks the line like Shift+Enter.
        const bool mainEnter = key->key() == Qt::Key_Return && !(key->modifiers() & Qt::KeypadModifier);
        if (!mainEnter || (key->modifiers() & Qt::ShiftModifier))
            return false;
        // Repeats of a held key are swallowed without sending, so holding Enter sends once.
        if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
            send();
        return true;
    }
    // Returning true skips the bar's own painting; its children are painted afterwards, on top of
    // this background.
    if (watched == m_bar && event->type() == QEvent::Paint) {
        QPainter painter(m_bar);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(m_bar->rect()).adjusted(kBarMargin, 0, -kBarMargin, -kBarMargin);
        const CornerRadii radii = hasSquareTop() ? CornerRadii{0, 0, kBarRadius, kBarRadius} : CornerRadii::all(kBarRadius);
        painter.fillPath(roundedPath(box, radii), AppPalette::fieldBackground());
        return true;
    }
    // The bar can change its size while the composer keeps its own, so resizeEvent() alone would
    // not be enough. The event still goes on to the bar.
    if (watched == m_bar && event->type() == QEvent::Resize)
        placeButtons();
    return QWidget::eventFilter(watched, event);
}

void MessageComposer::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
}

} // namespace dv
