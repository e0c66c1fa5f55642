/*
 * Small widgets and helpers shared by the publish dialogs: a container that slides between pages,
 * a text in a painted box, a button with an icon, the web base address and a way to have an open
 * dialog placed again. SlidingPages does its work in arrange, which derives the pages' geometry
 * from the current index, the previous index and the progress; adding a page, moving, resizing and
 * the animation's ticks change one of these or the size and then call it.
 */
#include "widgets/publish/PublishWidgets.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/ModalRoute.h"
#include "common/geometry/Placement.h"
#include "common/icons/IconView.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "platform/EnvConfig.h"
#include "shell/SessionManager.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <QtGui/QPainterPath>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace dv {

namespace {
constexpr QStringView kWebBaseKey = u"PUBLIC_WEB_BASE_URL";
constexpr QStringView kDefaultWebBase = u"http://127.0.0.1:3000/site/";
} // namespace

RoundedTextBox::RoundedTextBox(const QString &text, const AppTextOptions &options, double radius, QMargins inner,
                               QWidget *parent)
    : QWidget(parent), m_label(new AppText(text, options, this)), m_radius(radius)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(inner);
    column->addWidget(m_label);
}

void RoundedTextBox::setText(const QString &text) { m_label->setText(text); }

void RoundedTextBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(box, AppPalette::fieldBackground());
}

AppButton *iconButton(const QString &label, const AppIcon &icon, double labelSize, double height, QWidget *parent)
{
    auto *button = new AppButton({.height = height, .label = label, .labelSize = labelSize}, parent);
    // The icon rides at the start of the label; the button keeps one label widget.
    auto *mark = new IconView(icon, labelSize + 4, QColor(0xFF, 0xFF, 0xFF), button);
    // Clicks on the icon fall through to the button beneath it.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(14, 0, 14, 0);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addStretch();
    return button;
}

// Spaces around the setting are dropped, and a blank setting counts as none, so the default is
// used. One slash is added only where it is missing: "x" becomes "x/", and "x/" stays.
QString webBaseAddress()
{
    QString base = EnvConfig::instance().value(kWebBaseKey.toString(), kDefaultWebBase.toString()).trimmed();
    if (base.isEmpty())
        base = kDefaultWebBase.toString();
    return base.endsWith(u'/') ? base : base + u'/';
}

void placeDialogAgain(QWidget *inside)
{
    auto *route = ModalRoute::of(inside);
    if (!route)
        return;
    // Activated first, so that the layout has taken in the changed content before the dialog
    // measures it.
    if (auto *layout = inside->layout())
        layout->activate();
    // Qt sends no resize event when the size stays the same, so one is made here with equal old
    // and new sizes. sendEvent delivers it before returning, which lets it live on the stack.
    QResizeEvent resized(route->size(), route->size());
    QCoreApplication::sendEvent(route, &resized);
}

SessionManager *sessionAbove(QWidget *context) { return context ? DependencyScope::find<SessionManager>(context) : nullptr; }

// ---- SlidingPages

SlidingPages::SlidingPages(QWidget *parent) : QWidget(parent)
{
    m_slide.setDuration(kDefaultSlideMs);
    m_slide.setEasingCurve(QEasingCurve::InOutCubic);
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(1.0);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        arrange();
    });
    // Forgetting the previous page here is what makes arrange hide it once the slide is over.
    connect(&m_slide, &QVariantAnimation::finished, this, [this] {
        m_progress = 1;
        m_previous = -1;
        arrange();
    });
}

void SlidingPages::addPage(QWidget *page)
{
    page->setParent(this);
    m_pages.append(page);
    // Hides the new page unless its index is the current one; the first page added has index 0 and
    // shows at once.
    arrange();
}

void SlidingPages::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_pages.size() || index == m_current)
        return;
    // A move during a slide starts from where the shown page is.
    m_previous = m_current;
    m_current = index;
    m_progress = 0;
    m_slide.stop();
    m_slide.start();
    arrange();
}

void SlidingPages::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Places the current and the previous page side by side and hides the others. With a width of 400
// and a progress of 0.25, a forward move gives an offset of 300: the new page lies at 300 and the
// old one at -100. A backward move mirrors this to -300 and 100.
void SlidingPages::arrange()
{
    const Placement placement(this);
    const QRect area = contentsRect();
    const int w = area.width();
    const int h = area.height();
    // Forwards the new page comes from the end edge, backwards from the start edge.
    const int direction = m_previous < 0 || m_current > m_previous ? 1 : -1;
    const int offset = int(std::lround((1 - m_progress) * w)) * direction;
    for (int i = 0; i < m_pages.size(); ++i) {
        QWidget *page = m_pages[i];
        if (i == m_current) {
            page->setGeometry(placement.place(QRect(area.x() + offset, area.y(), w, h)));
            page->setVisible(true);
        } else if (i == m_previous) {
            // Derived from the same rounded offset as the current page, so no gap or overlap opens
            // between the two.
            page->setGeometry(placement.place(QRect(area.x() + offset - direction * w, area.y(), w, h)));
            page->setVisible(true);
        } else {
            page->setVisible(false);
        }
    }
}

} // namespace dv
