/*
 * Supplies the login steps' widgets: a panel that slides up from the page's bottom, a resend link
 * with a cooldown, the chooser's account tiles, and helpers for their text and height. One
 * progress number from 0 to 1 decides where a panel stands and whether it is visible; the
 * animation writes it and place() turns it into geometry, so a change of page size needs a new
 * place() call. The link keeps its whole state in one counter. Tiles come from two factories that
 * fill the row laid out by the private constructor.
 */
#include "LoginPanels.h"

#include "common/clock/KitTimer.h"
#include "common/controls/Surface.h"
#include "common/media/AppImage.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace dv {

StepPanel::StepPanel(Motion motion, QWidget *page)
    : QWidget(page)
    , m_motion(std::move(motion))
    , m_animation(new QVariantAnimation(this))
    , m_content(new QVBoxLayout(this))
{
    // The shown panel hangs kShownDrop (10) below the page's edge, so a bottom margin of 34 leaves
    // 24 in sight, like the other sides.
    m_content->setContentsMargins(24, 24, 24, 24 + kShownDrop);
    m_content->setSpacing(12);
    m_animation->setDuration(m_motion.durationMs);
    m_animation->setEasingCurve(m_motion.curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        place();
    });
    place();
}

// Starts from the progress reached so far: a panel turned back at 0.4 moves on from 0.4 instead of
// jumping to an end. A repeated request returns early and leaves a running animation alone.
void StepPanel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_animation->stop();
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(shown ? 1.0 : 0.0);
    m_animation->start();
}

void StepPanel::setPanelHeight(std::optional<int> height)
{
    m_height = height;
    place();
}

int StepPanel::panelHeight() const
{
    if (m_height)
        return *m_height;
    // Must use the same width as place(), because wrapped text grows taller on a narrow page.
    return m_content->totalHeightForWidth(std::min(kWidth, parentWidget()->width()));
}

void StepPanel::place()
{
    const QWidget *page = parentWidget();
    const int width = std::min(kWidth, page->width());
    const int height = panelHeight();
    // A hidden panel sits wholly below the page, however tall it is.
    const int hiddenDrop = std::max(m_motion.hiddenDrop, height + kShownDrop);
    // At progress 1 the drop is 10, at 0 it is hiddenDrop. On a page 800 high, a panel 400 high
    // with a hidden drop of 600 has its top at 1000 when hidden, 705 halfway and 410 when shown. A
    // panel 700 high raises the drop to 710, so its top is at 810, still below the page.
    const double drop = kShownDrop + (1.0 - m_progress) * (hiddenDrop - kShownDrop);
    setGeometry((page->width() - width) / 2, int(page->height() + drop - height), width, height);
    // While sliding out m_shown is already false, so the progress keeps the panel visible until it
    // reaches 0.
    setVisible(m_progress > 0 || m_shown);
}

void StepPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = roundedPath(QRectF(rect()), CornerRadii::top(25));
    painter.setClipPath(shape);
    if (m_backdrop) {
        const QImage behind = m_backdrop();
        if (!behind.isNull())
            painter.drawImage(QPoint(0, 0), behind, geometry());
    }
    QColor veil = AppPalette::panel();
    veil.setAlphaF(0.82);
    painter.fillPath(shape, veil);
    painter.setPen(QPen(AppPalette::cardOutline(), 1));
    // The half-pixel inset centres the 1-wide pen on whole pixels. The bottom edge is not inset,
    // as it lies below the page when the panel is shown.
    painter.drawPath(roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0), CornerRadii::top(25)));
}

ResendCodeLink::ResendCodeLink(QWidget *parent)
    : QWidget(parent)
    , m_timer(new KitTimer(this))
{
    m_timer->setInterval(1000);
    connect(m_timer, &KitTimer::timeout, this, &ResendCodeLink::tick);
    setCursor(Qt::PointingHandCursor);
}

// A full counter means ready and shows no number; otherwise the remaining seconds follow in
// brackets.
QString ResendCodeLink::label() const
{
    if (m_counter == kSeconds)
        return kLabel.toString();
    return kLabel.toString() + QStringLiteral(" (") + QString::number(m_counter) + QStringLiteral(")");
}

// A press sets 59, the next 59 ticks bring it to 0, and the 60th restores 60 and stops the timer,
// so the pause lasts the full sixty seconds.
void ResendCodeLink::tick()
{
    // The last second shows 0 before the link comes back.
    if (m_counter > 0) {
        --m_counter;
    } else {
        m_counter = kSeconds;
        m_timer->stop();
    }
    setCursor(isActive() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

QSize ResendCodeLink::sizeHint() const
{
    // Measured with two digits in brackets, so the width stays the same whether or not the
    // countdown shows.
    const QFontMetrics metrics(appFont(16));
    return {metrics.horizontalAdvance(kLabel.toString() + QStringLiteral(" (00)")) + 4, metrics.height() + 6};
}

void ResendCodeLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(appFont(16));
    painter.setPen(isActive() ? AppPalette::accent() : AppPalette::hint());
    painter.drawText(rect(), Qt::AlignCenter, label());
}

void ResendCodeLink::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !isActive())
        return;
    // Starting below kSeconds makes the link inert at once. The signal goes out last, so its
    // receivers already find isActive() false and a second press does nothing.
    m_counter = kSeconds - 1;
    m_timer->start();
    setCursor(Qt::ArrowCursor);
    update();
    Q_EMIT resendRequested();
}

AccountTile::AccountTile(QWidget *parent)
    : TapArea(parent)
    , m_lines(new QVBoxLayout)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    // Both factories cast layout() back to QHBoxLayout and insert the picture at index 0, before
    // the lines; another layout type here would break those casts.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(14);
    m_lines->setSpacing(0);
    row->addLayout(m_lines, 1);
}

void AccountTile::addLine(const QString &text, double size)
{
    auto *line = new AppText(text, {.size = size, .maxLines = 1}, this);
    // Named before the push, so the numbering starts at 0: the first line is tileLine0.
    line->setObjectName(QStringLiteral("tileLine%1").arg(m_texts.size()));
    m_lines->addWidget(line);
    m_texts.push_back(line);
}

QStringList AccountTile::lines() const
{
    QStringList texts;
    for (const auto *text : m_texts)
        texts << text->text();
    return texts;
}

QSize AccountTile::sizeHint() const
{
    return {200, kHeight};
}

void AccountTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(3, 3, -3, -3);
    paintSurface(painter, card, CornerRadii::all(12), AppPalette::card(), 2);
    paintInk(painter, roundedPath(card, CornerRadii::all(12)));
}

AccountTile *AccountTile::personal(const Account &account, QWidget *parent)
{
    auto *tile = new AccountTile(parent);
    auto *row = static_cast<QHBoxLayout *>(tile->layout());
    row->insertWidget(0, AppImage::avatar(account.profileImage.value_or(QString()), 80, 80, {}, tile));
    tile->addLine(QStringLiteral("حساب شخصی"), 22);
    tile->addLine(account.mobile, 20);
    // The stretch takes the spare height and keeps the two lines at the top.
    tile->m_lines->addStretch();
    return tile;
}

AccountTile *AccountTile::agency(const AgentLink &link, const std::optional<Account> &ownAccount, QWidget *parent)
{
    auto *tile = new AccountTile(parent);
    auto *row = static_cast<QHBoxLayout *>(tile->layout());
    // Points into link, so it is valid only during this call. Without a userRef the name and
    // manager texts are left empty, but all three lines are still added.
    const Account *agencyAccount = link.userRef ? &*link.userRef : nullptr;
    // The agency's picture with the person's own over its lower corner.
    auto *pictures = new QWidget(tile);
    pictures->setFixedSize(80, 80);
    AppImage::avatar(agencyAccount ? agencyAccount->profileImage.value_or(QString()) : QString(), 80, 80, {}, pictures);
    auto *own = AppImage::avatar(ownAccount ? ownAccount->profileImage.value_or(QString()) : QString(), 35, 35,
                                 AppImage::Border{AppPalette::card(), 2}, pictures);
    // 45 + 35 = 80 puts the small picture flush with the lower right corner. It is created second,
    // so it stacks above the large one.
    own->move(45, 45);
    row->insertWidget(0, pictures);
    tile->addLine(agencyRoleTitle(link.type), 22);
    tile->addLine(agencyAccount ? agencyAccount->businessName.value_or(QString()) : QString(), 20);
    tile->addLine(QStringLiteral("مدیریت :") + QStringLiteral(" ")
                      + (agencyAccount ? agencyAccount->nameFamily.value_or(QString()) : QString()),
                  16);
    return tile;
}

QString agencyRoleTitle(std::optional<qint64> type)
{
    // An absent role becomes -1, which falls to the default branch like any unknown number.
    switch (type.value_or(-1)) {
    case 0:
        return QStringLiteral("کاربر بنگاه | مشاور");
    case 1:
        return QStringLiteral("کاربر بنگاه | منشی دفتر");
    case 2:
        return QStringLiteral("کاربر بنگاه | معاون");
    default:
        return {};
    }
}

// Returns a copy in every case; it is nullopt only when the link has no agent and the account list
// is empty.
std::optional<Account> ownAccountOf(const AgentLink &link, const std::vector<Account> &accounts)
{
    if (!link.agentRef)
        return accounts.empty() ? std::nullopt : std::optional(accounts.front());
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const Account &a) { return a.mobile == link.agentRef->mobile; });
    if (found != accounts.end())
        return *found;
    return *link.agentRef;
}

int chooserHeight(int agentLinkCount, bool addAccount)
{
    // Three memberships give 330 + 110 + 120 = 560 without the back button; with it the sum is 590
    // and is cut to 580.
    return std::min(agentLinkCount * 110 + 110 + (addAccount ? 150 : 120), 580);
}

} // namespace dv
