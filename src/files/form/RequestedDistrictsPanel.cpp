/*
 * Shows a file form's chosen districts as chips and keeps that choice in step with the form's
 * bloc. The panel draws from its own copy, m_districts; submitted(), added() and remove() each
 * change that copy, send the bloc an event and call redraw(). openPicker() gives the picker
 * callbacks that lead back to submitted() and added(), and a creator from districtCreator() that
 * saves a typed title. These hold QPointers, because a dialog or a running request can outlast the
 * panel or the form.
 */
#include "files/form/RequestedDistrictsPanel.h"

#include "common/controls/Buttons.h"
#include "common/controls/ScrollStyle.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "files/form/FileFormBloc.h"
#include "services/districts/DistrictService.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>

using namespace Qt::Literals::StringLiterals;

namespace dv {

// The returned function checks the form through a QPointer at each call, so a call made after the
// form has gone answers with nothing instead of touching a destroyed object.
DistrictCreator districtCreator(FileFormBloc &bloc)
{
    QPointer<FileFormBloc> form(&bloc);
    return [form](QString title) -> QCoro::Task<std::optional<District>> {
        if (!form)
            co_return std::nullopt;
        // The service is a local of the coroutine, so it lasts until the awaited save has
        // finished. form is read only before that wait, since a capture belongs to the lambda
        // object and not to the coroutine's frame.
        DistrictService service(form->api(), form->hub(), form->tokens());
        QCoro::Task<std::optional<District>> saving = service.saveDistrict(std::move(title));
        co_return co_await saving;
    };
}

namespace {
const QColor kRemoveRed(0xE5, 0x39, 0x35);

// A chosen district: a remove button and the title on a raised chip.
class DistrictChip : public QWidget {
public:
    DistrictChip(const QString &title, QWidget *parent) : QWidget(parent)
    {
        // redraw() counts 44 for a row of chips, which is this height plus the grid's gap of 4, so
        // the three numbers change together.
        setFixedHeight(40);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(6, 0, 12, 0);
        line->setSpacing(4);
        m_remove = new AppIconButton({.radius = 13, .background = kRemoveRed, .icon = AppIcon::mdi(u"close"_s),
                                      .iconSize = 16, .iconColor = QColor(0xFF, 0xFF, 0xFF)},
                                     this);
        line->addWidget(m_remove);
        line->addWidget(new AppText(title, {.size = 16, .maxLines = 1}, this));
    }
    AppIconButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        // The inset of 1 keeps the smoothed edge inside the widget. It leaves a height of 38, so
        // Qt caps the vertical radius of 20 at 19 and the ends come out round.
        pill.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
        painter.fillPath(pill, AppPalette::fieldBackground());
    }

private:
    AppIconButton *m_remove;
};
} // namespace

// The bloc's selectedDistricts must be set by now, as it is dereferenced and copied here. The
// panel does not listen for later changes of the bloc, so a change of the choice has to go through
// submitted(), added() or remove() to reach the chips.
RequestedDistrictsPanel::RequestedDistrictsPanel(FileFormBloc &bloc, QWidget *parent)
    : FormCardFrame(parent), m_bloc(bloc), m_districts(*bloc.state().selectedDistricts)
{
    column()->setSpacing(10);
    column()->addWidget(new AppText(u"محلات درخواستی"_s, {.size = 20, .bold = true}, this));
    m_scroll = cardScrollArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_chips = new QWidget;
    m_chips->setAutoFillBackground(false);
    m_grid = new QGridLayout(m_chips);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(4);
    // The scroll area takes ownership of m_chips, which is why that was made without a parent. The
    // grid is already in place, as Qt wants a content widget's layout set before this call.
    m_scroll->setWidget(m_chips);
    column()->addWidget(m_scroll);
    m_pick = new AppButton({.height = 50, .label = u"انتخاب محله"_s, .labelSize = 18}, this);
    column()->addWidget(m_pick);
    connect(m_pick, &TapArea::tapped, this, &RequestedDistrictsPanel::openPicker);
    redraw();
}

void RequestedDistrictsPanel::openPicker()
{
    QPointer self(this);
    auto picker = std::make_shared<DistrictMultiPicker>();
    picker->all = *m_bloc.state().districts;
    picker->multiSelect = true;
    picker->canAdd = true;
    picker->preselected = m_districts;
    picker->onSubmit = [self](const std::vector<District> &chosen) {
        if (self)
            self->submitted(chosen);
    };
    picker->onAdded = [self](const District &district) {
        if (self)
            self->added(district);
    };
    picker->create = districtCreator(m_bloc);
    showDistrictMultiPicker(picker, this);
}

void RequestedDistrictsPanel::submitted(const std::vector<District> &chosen)
{
    m_districts = chosen;
    // Also when nothing is ticked: the form would otherwise save the districts the chips
    // no longer show.
    m_bloc.add(FileFormDistrictsAdded{chosen});
    redraw();
}

void RequestedDistrictsPanel::added(const District &district)
{
    // Goes straight into the list behind the form's state, without an event, so the next
    // openPicker() offers the new district too.
    m_bloc.state().districts->push_back(district);
    // The event carries the whole selection and not just the addition, so it is built from a copy
    // of what the form holds plus the new district.
    std::vector<District> chosen = *m_bloc.state().selectedDistricts;
    chosen.push_back(district);
    m_bloc.add(FileFormDistrictsAdded{chosen});
    m_districts.push_back(district);
    redraw();
}

void RequestedDistrictsPanel::remove(int position)
{
    if (position < 0 || position >= int(m_districts.size()))
        return;
    // Copied before the erase, which would leave a reference pointing at the next district or past
    // the end; the event below still needs the removed one.
    const District district = m_districts[std::size_t(position)];
    m_districts.erase(m_districts.begin() + position);
    m_bloc.add(FileFormDistrictRemoved{district});
    redraw();
}

void RequestedDistrictsPanel::redraw()
{
    // A chip may be the one whose remove button runs this.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *chip = item->widget()) {
            chip->hide();
            chip->setParent(nullptr);
            chip->deleteLater();
        }
        // A layout item does not own its widget, so the chip and the item are disposed of
        // separately.
        delete item;
    }
    // These pointers belong to the chips just discarded and must not be handed out by
    // removeButtons() any more.
    m_removes.clear();
    for (std::size_t i = 0; i < m_districts.size(); ++i) {
        auto *chip = new DistrictChip(m_districts[i].title.value_or(QString()), m_chips);
        // Filled column by column, three to a column, so the wall grows sideways.
        m_grid->addWidget(chip, int(i) % kRows, int(i) / kRows);
        m_removes.append(chip->removeButton());
        // The captured position stays right because each change of m_districts redraws all chips
        // with fresh numbers.
        connect(chip->removeButton(), &TapArea::tapped, this, [this, i] { remove(int(i)); });
    }
    const int rows = std::min<int>(kRows, int(m_districts.size()));
    m_scroll->setVisible(!m_districts.empty());
    // Two districts give 2 * 44 + 16 = 104; three or more give 148, since further ones open new
    // columns instead of rows.
    m_scroll->setFixedHeight(rows * 44 + 16);
}

} // namespace dv
