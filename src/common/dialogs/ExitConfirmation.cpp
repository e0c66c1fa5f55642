/*
 * Builds a small right-to-left alert with a title, a message and two text buttons, and turns its
 * outcome into a yes or no for a coroutine. Both buttons close the route with a bool, which
 * confirmExit awaits and checks before it schedules the closing of the application. The card and
 * the buttons paint themselves, so they keep fixed colours.
 */
#include "ExitConfirmation.h"

#include "common/clock/KitTimer.h"
#include "common/controls/TapArea.h"
#include "common/text/AppText.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace dv {

namespace {

const QColor kToolkitPrimary(0x21, 0x96, 0xF3);

class AlertCard : public QWidget {
public:
    AlertCard(QWidget *parent, double radius) : QWidget(parent), m_radius(radius)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setLayoutDirection(Qt::RightToLeft);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The surface is inset by 6 at the sides, 4 above and 10 below, so a card 360 wide shows a
        // surface 348 wide. The column margins count from the widget's edge: 30 at the side leaves
        // 24 inside the surface, 18 below leaves 8.
        paintSurface(painter, QRectF(rect()).adjusted(6, 4, -6, -10), CornerRadii::all(m_radius), Qt::white, 12);
    }

private:
    double m_radius;
};

class TextButton : public TapArea {
public:
    TextButton(const QString &label, QWidget *parent) : TapArea(parent), m_label(label)
    {
        setAccessibleName(label);
        setFont(appFont(15, true));
        setMinimumSize(64, 36);
    }
    QSize sizeHint() const override
    {
        // The label gets 12 on each side, but never less than 64 in all: a label 30 wide gives 64,
        // one 50 wide gives 74.
        return QSize(std::max(64, QFontMetrics(font()).horizontalAdvance(m_label) + 24), 36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 4, 4);
        paintInk(painter, shape, kToolkitPrimary);
        painter.setPen(kToolkitPrimary);
        painter.drawText(rect(), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
};

} // namespace

ExitConfirmation::ExitConfirmation(QWidget *context, const Texts &texts)
    : DialogRoute(context, nullptr, Style{true, QColor(0, 0, 0, 0x8A), 150, false, 0.9})
{
    auto *card = new AlertCard(this, texts.radius);
    setContent(card);
    card->setFixedWidth(360);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(30, 28, 30, 18);
    column->setSpacing(0);
    AppTextOptions title;
    title.size = 20;
    title.color = QColor(0, 0, 0, 0xDE);
    title.bold = false;
    column->addWidget(new AppText(texts.title, title, card));
    column->addSpacing(16);
    AppTextOptions message;
    message.size = 16;
    message.color = QColor(0, 0, 0, 0x8A);
    column->addWidget(new AppText(texts.message, message, card));
    column->addSpacing(20);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto *no = new TextButton(texts.no.isEmpty() ? noText() : texts.no, card);
    auto *yes = new TextButton(texts.yes.isEmpty() ? yesText() : texts.yes, card);
    // The result must be a real bool, because confirmExit checks its type as well as its value.
    connect(no, &TapArea::tapped, this, [this] { close(false); });
    connect(yes, &TapArea::tapped, this, [this] { close(true); });
    // Toolkit alerts lay their actions out at the end edge: "خیر" then "بله".
    actions->addWidget(no);
    actions->addWidget(yes);
    column->addLayout(actions);
    m_no = no;
    m_yes = yes;
}

ExitConfirmation *ExitConfirmation::present(QWidget *context)
{
    // The button texts stay empty here, and the constructor fills in the defaults.
    return present(context, {titleText(), messageText()});
}

ExitConfirmation *ExitConfirmation::present(QWidget *context, const Texts &texts)
{
    auto *route = new ExitConfirmation(context, texts);
    route->open();
    return route;
}

QCoro::Task<bool> confirmExit(QWidget *context, std::function<void()> closeApplication)
{
    auto *route = ExitConfirmation::present(context);
    const QVariant answer = co_await route->result();
    // Only a bool that is true counts as yes. The type check keeps out other values that toBool()
    // would convert to true, such as a non-empty text.
    if (answer.toBool() && answer.typeId() == QMetaType::Bool) {
        if (!closeApplication)
            closeApplication = [] { QCoreApplication::quit(); };
        // The timer hangs on the application object, so it does not depend on the context widget
        // living on.
        KitTimer::singleShot(100, qApp, closeApplication);
        co_return true;
    }
    co_return false;
}

} // namespace dv
