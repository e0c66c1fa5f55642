/*
 * Shows an export's state in one column, above a progress bar that glides to each new share. The
 * animation stays in place while showReady(), showRunning() and showDone() switch the parts below
 * it. Each of the three sets the visibility of both the progress part and the folder line, so they
 * can follow one another in any order. Buttons are not reused: they are removed and built anew at
 * the end of the column.
 */
#include "common/controls/ExportPanel.h"

#include "common/controls/Buttons.h"
#include "common/media/LottieView.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

ExportProgressBar::ExportProgressBar(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation.setDuration(kAnimationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        update();
    });
}

void ExportProgressBar::setShare(double share, const QString &text)
{
    m_text = text;
    if (share != m_target) {
        m_target = share;
        // start() does nothing on a running animation, so the old move is stopped first. The new
        // one begins at the share now drawn: a move from 0 to 0.5 cut off at 0.3 goes on from 0.3
        // without a jump.
        m_animation.stop();
        m_animation.setStartValue(m_shown);
        m_animation.setEndValue(share);
        m_animation.start();
    }
    update();
}

void ExportProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::tint());
    painter.drawRoundedRect(box, radius, radius);
    // From the left edge whatever the layout's direction: a bar fills like a gauge.
    const double fraction = std::clamp(m_shown, 0.0, 1.0);
    if (fraction > 0) {
        painter.save();
        // The whole pill is drawn again under a clip, so even a small share keeps the round left
        // end. A widget 200 wide has a box of 199, and a share of 0.25 uncovers its first 49.75
        // pixels.
        painter.setClipRect(QRectF(box.left(), box.top(), box.width() * fraction, box.height()));
        painter.setBrush(AppPalette::accent());
        painter.drawRoundedRect(box, radius, radius);
        painter.restore();
    }
    painter.setFont(appFont(14, true));
    // The text is centred, so past one half the accent fill lies behind its middle and the lighter
    // colour is the readable one.
    painter.setPen(fraction > 0.5 ? AppPalette::white() : AppPalette::text());
    painter.drawText(box, Qt::AlignCenter, m_text);
}

// percentText must hold a function: showRunning() calls it unchecked, and an empty std::function
// throws. Until one of the show methods runs, only the animation is visible.
ExportPanel::ExportPanel(const QString &animationFile, std::function<QString(double)> percentText, QWidget *parent)
    : QWidget(parent), m_percentText(std::move(percentText))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(15, 5, 15, 15);
    m_column->setSpacing(10);
    auto *animation = new LottieView(animationFile, this);
    animation->setFixedHeight(180);
    m_column->addWidget(animation);
    m_running = new QWidget(this);
    auto *running = new QVBoxLayout(m_running);
    running->setContentsMargins(0, 0, 0, 0);
    running->setSpacing(8);
    m_preparing = new AppText(kPreparingText.toString(), {.size = 16, .align = Qt::AlignCenter}, m_running);
    running->addWidget(m_preparing);
    m_bar = new ExportProgressBar(m_running);
    running->addWidget(m_bar);
    m_column->addWidget(m_running);
    m_running->hide();
    m_folder = new AppText({}, {.size = 14, .align = Qt::AlignCenter}, this);
    m_column->addWidget(m_folder);
    m_folder->hide();
}

QString ExportPanel::savedInText(const QString &folder)
{
    // The path reads left to right inside the Persian sentence.
    return u"فایل در این پوشه ذخیره شد:\n"_s + QChar(0x2066) + QDir::toNativeSeparators(folder) + QChar(0x2069);
}

void ExportPanel::clearButtons()
{
    // Later: a button's own tap may be what changed the status.
    for (AppButton *button : std::as_const(m_buttons)) {
        // deleteLater() keeps the button a child of the panel until the event loop runs again.
        // Hidden and out of the layout, it cannot show beside the buttons added meanwhile.
        button->hide();
        m_column->removeWidget(button);
        button->deleteLater();
    }
    m_buttons.clear();
}

AppButton *ExportPanel::addButton(const Action &action)
{
    auto *button = new AppButton({.background = action.background, .label = action.label}, this);
    // Copied into the connection because action is a reference that may be gone by the time of the
    // tap. An empty function makes the tap do nothing.
    const auto run = action.run;
    connect(button, &TapArea::tapped, this, [run] {
        if (run)
            run();
    });
    m_column->addWidget(button);
    m_buttons.append(button);
    return button;
}

void ExportPanel::showReady(const QList<Action> &actions)
{
    clearButtons();
    m_running->hide();
    m_folder->hide();
    for (const Action &action : actions)
        addButton(action);
}

void ExportPanel::showRunning(qint64 done, qint64 total)
{
    if (!m_buttons.isEmpty())
        clearButtons();
    m_folder->hide();
    m_running->show();
    // With 3 of 8 done the bar gets 0.375 and the text function 37.5.
    const double share = total > 0 ? double(done) / double(total) : 0.0;
    m_bar->setShare(share, m_percentText(share * 100) + QStringLiteral(" %"));
}

void ExportPanel::showDone(const Action &action, const QString &folder)
{
    clearButtons();
    m_running->hide();
    m_folder->setText(folder.isEmpty() ? QString() : savedInText(folder));
    m_folder->setVisible(!folder.isEmpty());
    addButton(action);
}

} // namespace dv
