/*
 * Lays out a picker body once, then shows each later change of state by redrawing it. The button
 * handlers set the add-mode flag or start the subclass's addTypedName(), and the subclass's
 * render() is expected to call renderFrame() first and then insert its rows. The constructor does
 * not call render(), which is still pure virtual there, so the subclass has to make the first call
 * itself.
 */
#include "widgets/form/AddablePickerView.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/Indicators.h"
#include "common/controls/ScrollStyle.h"
#include "common/dialogs/ModalRoute.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kButtonSide = 40;
constexpr int kGap = 10;
const QColor kBlue(0x0D, 0x47, 0xA1);
const QColor kRed(0xE5, 0x39, 0x35);

AppIconButton *squareButton(const QString &icon, const QColor &background, QWidget *parent)
{
    return new AppIconButton({.background = background, .icon = AppIcon::mdi(icon), .iconSize = 22,
                              .iconColor = QColor(0xFF, 0xFF, 0xFF), .width = kButtonSide, .height = kButtonSide},
                             parent);
}

} // namespace

AddablePickerView::AddablePickerView(Header header, QWidget *parent)
    : QWidget(parent), m_addHint(std::move(header.addHint)), m_addGap(header.addGap)
{
    setFixedHeight(kHeight);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(15, 10, 15, 10);
    m_column->setSpacing(10);
    auto *line = new QHBoxLayout;
    line->setSpacing(0);
    m_search = new AppSearchField({.hint = u"جستجو"_s, .fontSize = 18}, this);
    line->addWidget(m_search, 1);
    if (header.canAdd) {
        m_cancel = squareButton(u"close"_s, kRed, this);
        if (header.addGapGrows) {
            // Only a growing gap needs a widget to resize. A fixed gap is there even while the
            // cancel button has no width, so an addGap of 4 leaves 10 + 4 = 14 pixels between
            // search and add button.
            m_gap = new QWidget(this);
            m_gap->setFixedWidth(0);
        }
        m_add = squareButton(u"plus"_s, kBlue, this);
        line->addSpacing(kGap);
        line->addWidget(m_cancel);
        if (m_gap)
            line->addWidget(m_gap);
        else
            line->addSpacing(m_addGap);
        line->addWidget(m_add);
        m_cancel->setFixedWidth(0);
        // The cancel button (and a growing gap) comes in while a new name is typed.
        m_grow.setDuration(kGrowMs);
        // The value runs between 0 and 1: at 0.5 the cancel button is 20 wide and a growing gap of
        // 4 is 2.
        connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            const double grown = value.toDouble();
            m_cancel->setFixedWidth(qRound(kButtonSide * grown));
            if (m_gap)
                m_gap->setFixedWidth(qRound(m_addGap * grown));
        });
        connect(m_add, &TapArea::tapped, this, &AddablePickerView::pressAdd);
        connect(m_cancel, &TapArea::tapped, this, &AddablePickerView::pressCancel);
    }
    m_column->addLayout(line);

    m_spinner = new AppSpinner(SpinnerSize::large, kBlue, 4, this);
    m_column->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    styleKitScrollBars(m_scroll);
    m_list = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    // The stretch stays last and holds the rows at the top; rows are inserted before it.
    m_rows->addStretch();
    m_scroll->setWidget(m_list);
    // The rows lie on the dialog's own card.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_column->addWidget(m_scroll, 1);
}

void AddablePickerView::pressAdd()
{
    if (m_busy)
        return;
    if (!m_addMode) {
        m_addMode = true;
        render();
        return;
    }
    // Dropping the returned task does not stop the work: a QCoro task starts at once and runs on
    // without its handle.
    addTypedName();
}

void AddablePickerView::pressCancel()
{
    m_addMode = false;
    render();
}

QList<QWidget *> AddablePickerView::rowWidgets() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_rows->count(); ++i) {
        // The closing stretch is a layout item without a widget, so it is skipped here.
        if (QWidget *row = m_rows->itemAt(i)->widget())
            out.append(row);
    }
    return out;
}

void AddablePickerView::insertRow(int position, QWidget *row) { m_rows->insertWidget(position, row); }

void AddablePickerView::clearRows()
{
    // The loop walks a copied list, so taking rows out of the layout cannot upset it. Deletion
    // waits for the event loop because a row may still be emitting the tap that led here.
    for (QWidget *row : rowWidgets()) {
        m_rows->removeWidget(row);
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
}

void AddablePickerView::closeDialog()
{
    if (auto *route = ModalRoute::of(this))
        route->close();
}

void AddablePickerView::renderFrame()
{
    if (m_add) {
        m_add->setIcon(AppIcon::mdi(m_addMode ? u"check"_s : u"plus"_s));
        const double target = m_addMode ? 1 : 0;
        // Progress is read back from the button's width, so a reversal halfway starts at 20 / 40 =
        // 0.5 instead of jumping to an end.
        const double now = m_cancel->width() / double(kButtonSide);
        // A growth already under way to the same end goes on rather than starting over.
        const bool growing = m_grow.state() == QAbstractAnimation::Running && m_grow.endValue().toDouble() == target;
        if (now != target && !growing) {
            m_grow.stop();
            m_grow.setStartValue(now);
            m_grow.setEndValue(target);
            m_grow.start();
        }
    }
    if (m_addHint) {
        // The controller in use is handed back in, so the new hint comes with the same text state.
        m_search->setConfiguration({.hint = m_addMode ? *m_addHint : u"جستجو"_s, .fontSize = 18,
                                    .controller = m_search->controller()});
    }
    m_spinner->setVisible(m_busy);
    m_scroll->setVisible(!m_busy);
    // Rows inserted before this call would be lost, so the subclass adds its own afterwards.
    clearRows();
}

} // namespace dv
