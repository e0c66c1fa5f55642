/*
 * Small helpers shared by the publishing dialogs: a painted text box, a button with an icon, the
 * web base address, a forced new placement of a dialog and the lookup of the session. They keep no
 * shared state; the last two search upwards from a widget and do nothing, or give null, when there
 * is nothing above it.
 */
#include "files/publish/PublishWidgets.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/ModalRoute.h"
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
    // Clicks on the icon have to pass through to the button beneath it.
    mark->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(14, 0, 14, 0);
    row->addWidget(mark, 0, Qt::AlignVCenter);
    row->addStretch();
    return button;
}

QString webBaseAddress()
{
    // A blank setting counts as missing and falls back to the default; a value of "site" comes
    // back as "site/".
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
    // Pending layout changes are applied first, so that the route can measure the new height.
    if (auto *layout = inside->layout())
        layout->activate();
    // Both sizes are equal because the window did not change; the event only makes the route place
    // its card again. sendEvent() delivers it before returning, so it can live on the stack.
    QResizeEvent resized(route->size(), route->size());
    QCoreApplication::sendEvent(route, &resized);
}

SessionManager *sessionAbove(QWidget *context) { return context ? DependencyScope::find<SessionManager>(context) : nullptr; }

} // namespace dv
