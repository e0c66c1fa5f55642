/*
 * Builds the page that turns the app lock on and off, changes its code and switches fingerprint
 * unlocking. A tap does not alter what the rows show: it becomes an event for the AppLockBloc,
 * whose changed signal makes draw() copy the new state into the rows. Enabling the lock and
 * changing the code pass through the code dialog, and the bloc hears of them only once a code has
 * been confirmed there. When the status is lock, draw() hides the rows and asks for the lock
 * screen, which waits for showEvent() if the page is not visible yet.
 */
#include "settings/lock/AppLockSettingsPage.h"

#include "common/controls/CardBox.h"
#include "common/controls/CheckControls.h"
#include "common/dialogs/AppDialog.h"
#include "common/frames/PageFrame.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "repositories/AccessRights.h"
#include "settings/lock/AppLockScreen.h"
#include "settings/lock/LockCodeDialog.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

// A card holding rows.
class LockCard : public CardBox {
public:
    explicit LockCard(QWidget *parent) : CardBox(parent)
    {
        m_rows = new QVBoxLayout(this);
        m_rows->setContentsMargins(4, 4, 4, 4);
        m_rows->setSpacing(0);
    }
    QVBoxLayout *rows() const { return m_rows; }

private:
    QVBoxLayout *m_rows;
};

// The thin line between two rows of a card.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The line stops 12 pixels short of both ends: in a row 300 pixels wide it starts at x =
        // 12 and is 276 long.
        painter.fillRect(rect().adjusted(12, 0, -12, 0), AppPalette::cardOutline());
    }
};

// A row with only a title; a tap runs what the page gives it.
class TitleRow : public TapArea {
public:
    TitleRow(const QString &title, QWidget *parent) : TapArea(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(52);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 16, 0);
        auto *text = new AppText(title, {.size = 15}, this);
        // The label covers most of the row, so it lets mouse events through; otherwise a click on
        // the text would not reach the row itself.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        paintInk(painter, shape);
    }
};

} // namespace

LockSwitchRow::LockSwitchRow(const QString &title, QWidget *parent) : TapArea(parent)
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(52);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 12, 0);
    m_title = new AppText(title, {.size = 15}, this);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_switch = new AppSwitch(true, this);
    row->addWidget(m_title, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    // m_value is left alone here: while it is false a tap emits toggled(true), and a second tap
    // before setValue() emits toggled(true) again.
    connect(this, &TapArea::tapped, this, [this] { Q_EMIT toggled(!m_value); });
    connect(m_switch, &AppSwitch::changed, this, [this](bool wanted) {
        // Shown again from the value: the page passes the new one in when it is taken.
        m_switch->setShownValue(m_value);
        Q_EMIT toggled(wanted);
    });
}

// Both are set together, because the next tap on the row is worked out from m_value while the user
// judges by the switch.
void LockSwitchRow::setValue(bool value)
{
    m_value = value;
    m_switch->setShownValue(value);
}

AppLockSettingsPage::AppLockSettingsPage(SessionManager &session, QWidget *parent)
    : QWidget(parent), m_session(session)
{
    // Widgets placed in the page inherit this direction unless they set their own, so a row's
    // title stands on the right and its switch on the left.
    setLayoutDirection(Qt::RightToLeft);
    m_column = new QWidget;
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 16, 0, 16);
    m_content = new QWidget(m_column);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(12, 0, 12, 0);
    content->setSpacing(12);

    auto *lockCard = new LockCard(m_content);
    m_lockRow = new LockSwitchRow(kLockRow.toString(), lockCard);
    m_lockRow->setObjectName(u"lockSwitchRow"_s);
    m_changeRow = new TitleRow(kChangeRow.toString(), lockCard);
    m_changeRow->setObjectName(u"lockChangeRow"_s);
    lockCard->rows()->addWidget(m_lockRow);
    lockCard->rows()->addWidget(new RowDivider(lockCard));
    lockCard->rows()->addWidget(m_changeRow);
    content->addWidget(lockCard);

    auto *note = new AppText(kNote.toString(), {.color = PaletteSlot::textSecondary, .size = 13}, m_content);
    note->setObjectName(u"lockNote"_s);
    content->addWidget(note);

    auto *fingerprintCard = new LockCard(m_content);
    m_fingerprintCard = fingerprintCard;
    m_fingerprintRow = new LockSwitchRow(kFingerprintRow.toString(), fingerprintCard);
    m_fingerprintRow->setObjectName(u"fingerprintSwitchRow"_s);
    fingerprintCard->rows()->addWidget(m_fingerprintRow);
    content->addWidget(fingerprintCard);
    column->addWidget(m_content);
    column->addStretch();

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"lock"_s);
    frame.body = m_column;
    m_frame = new PageFrame(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    fillBackground(this, PaletteSlot::background);

    // The rows and the fingerprint card must exist by now, since draw() writes to them right below
    // and again on every change of the bloc.
    m_bloc = new AppLockBloc(session, nullptr, {}, this);
    // Switching on needs a code, so it only opens the dialog; if that is closed without a code, no
    // event is sent and the row still shows off. Switching off needs no code and goes straight to
    // the bloc.
    connect(m_lockRow, &LockSwitchRow::toggled, this, [this](bool wanted) {
        if (wanted)
            askCode(kEnableTitle.toString());
        else
            m_bloc->add(LockDisabled{});
    });
    // draw() does not hide this row while the lock is off, so the tap itself checks the state and
    // does nothing when there is no code to change.
    connect(m_changeRow, &TapArea::tapped, this, [this] {
        if (m_bloc->state().locked)
            askCode(kChangeRow.toString());
    });
    connect(m_fingerprintRow, &LockSwitchRow::toggled, this,
            [this](bool wanted) { m_bloc->add(FingerprintUnlockChanged{wanted}); });
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    // Requested last, with the changed connection in place, so that the loaded state is drawn.
    m_bloc->add(AppLockLoadRequested{});
}

void AppLockSettingsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the column at most 700 wide and centred: a page 1000 wide gets (1000 - 700) / 2 = 150
    // on each side, one of 700 or less gets 0.
    const int side = width() > kMaxWidth ? (width() - kMaxWidth) / 2 : 0;
    m_column->layout()->setContentsMargins(side, 16, side, 16);
}

void AppLockSettingsPage::draw(const AppLockSettingsState &state)
{
    // The early return leaves the rows with their former values; a later state with another status
    // fills them again.
    if (state.status == LockStatus::lock) {
        // Nothing of the settings behind the lock screen.
        m_content->hide();
        showLockScreen();
        return;
    }
    // With any status but normal the rows stay hidden, yet they are still filled below, so they
    // are right when they appear.
    m_content->setVisible(state.status == LockStatus::normal);
    m_lockRow->setValue(state.locked);
    m_fingerprintRow->setValue(state.fingerprintUnlock);
    m_fingerprintCard->setVisible(state.locked);
}

void AppLockSettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt already counts the widget as visible when it sends this event, so the call clears the
    // flag and goes on instead of putting the screen off again.
    if (m_lockPending)
        showLockScreen();
}

void AppLockSettingsPage::showLockScreen()
{
    // A dialog opened over a window that is not on screen yet cannot take its picture:
    // the page's first showing opens it.
    m_lockPending = !isVisible();
    // draw() can run again while the status is still lock; the second check keeps another lock
    // screen from being opened over the first.
    if (m_lockPending || AppLockScreen::isShownOver(this))
        return;
    const auto settings = SettingsRepository(m_session).settings();
    // The settings and the rights are held in locals because optionsFor() gets pointers into them;
    // without a current user it gets null for the user.
    const AccessRights rights = AccessRights::ofCurrentUser(m_session.store());
    // The callback may run after the page and its bloc are gone; the QPointer is null then and the
    // callback does nothing.
    const QPointer<AppLockBloc> bloc = m_bloc;
    auto options = AppLockScreen::optionsFor(settings.get(), rights.user() ? &*rights.user() : nullptr, [bloc] {
        if (bloc)
            bloc->add(LockScreenPassed{});
    });
    AppLockScreen::present(std::move(options), this);
}

// Enabling the lock and changing its code differ only in the title: both end in the same
// LockCodeSet event with the confirmed code.
void AppLockSettingsPage::askCode(const QString &title)
{
    const QPointer<AppLockBloc> bloc = m_bloc;
    m_codeDialog = LockCodeDialog::present(title, [bloc](const QString &code) {
        if (bloc)
            bloc->add(LockCodeSet{code});
    }, this);
}

// With no session in scope the route gets an empty widget rather than null, because the page holds
// its session by reference and cannot be built without one.
QWidget *buildAppLockSettingsPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new AppLockSettingsPage(*session, parent);
}

} // namespace dv
