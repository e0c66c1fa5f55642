#include "OldFilesNotice.h"

#include "common/desktop/AppGlobals.h"
#include "common/geometry/Placement.h"
#include "common/media/LottieView.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppFont.h"
#include "common/theme/AppPalette.h"
#include "home/HomeMenus.h"
#include "services/files/FileListArgs.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

// The box itself: the bell, a gap of 10 and the count, in the reading order. The box
// stands partly out of the page's edge, on the side where the row starts: the count sits
// at the row's far end, the part that stays in view once the box has slid out.
class NoticeBox : public QWidget {
public:
    static constexpr int kPadding = 8;

    NoticeBox(QString text, QWidget *parent) : QWidget(parent), m_text(std::move(text))
    {
        setLayoutDirection(Qt::RightToLeft);
        m_bell = new LottieView(AppGlobals::assetsDirectory() + u"/lottie/anim_bell.json"_s, this);
        m_bell->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const Placement placement(this);
        m_bell->setGeometry(placement.place(QRect(kPadding, (height() - 35) / 2, 35, 35)));
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppPalette::color(PaletteSlot::card));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        const Placement placement(this);
        painter.setPen(AppPalette::color(PaletteSlot::text));
        painter.setFont(appFont(16, true));
        const QRectF text = placement.place(QRectF(kPadding + 35 + 10, 0, width() - 2 * kPadding - 35 - 10, height()));
        // A count is written left to right ("99+" keeps its plus at the end), at the end of
        // the row.
        painter.setLayoutDirection(Qt::LeftToRight);
        const Qt::Alignment end = layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight;
        painter.drawText(text, end | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    LottieView *m_bell;
};

} // namespace

OldFilesNotice::OldFilesNotice(int count, AccessRights rights, QWidget *parent)
    : QWidget(parent), m_count(count), m_rights(std::move(rights)), m_steps(new StepHintState(this, std::chrono::milliseconds(3000), std::chrono::milliseconds(1500))),
      m_box(new NoticeBox(oldFilesCountText(count), this)), m_offset(offsetOfStep(0))
{
    setLayoutDirection(Qt::RightToLeft);
    m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_move.setDuration(kMoveMs);
    connect(&m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toDouble();
        place();
    });
    connect(m_steps, &StepHintState::stepChanged, this, [this](int step) {
        m_move.stop();
        m_move.setStartValue(m_offset);
        m_move.setEndValue(double(offsetOfStep(step)));
        m_move.start();
    });
    connect(this, &OldFilesNotice::tapped, this, &OldFilesNotice::openList);
    m_steps->runSteps();
}

QString OldFilesNotice::countText() const
{
    return oldFilesCountText(m_count);
}

int OldFilesNotice::step() const
{
    return m_steps->step();
}

int OldFilesNotice::offsetOfStep(int step)
{
    switch (step) {
    case 1: return -40;
    case 2: return -70;
    default: return -150;
    }
}

void OldFilesNotice::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void OldFilesNotice::place()
{
    // The offset is measured from the page's start edge: below 0 the box stands partly out of it.
    const Placement placement(this);
    m_box->setGeometry(placement.place(QRect(int(m_offset), 0, kWidth, kHeight)));
}

void OldFilesNotice::paintEvent(QPaintEvent *) {}

void OldFilesNotice::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_box->geometry().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void OldFilesNotice::openList()
{
    const RouteArguments arguments = queryArguments(oldFilesListArgs(m_rights).toJson());
    if (AppGlobals::multiWindowMode())
        openRouteInTab(this, u"فایلهای قدیمی"_s, u"file_list"_s, u"icon"_s, u"oldFiles"_s, arguments);
    else
        pushRoute(this, u"file_list"_s, arguments);
}

} // namespace dv
