#include "widgets/form/DistrictPicker.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/CheckControls.h"
#include "common/controls/Indicators.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/TextController.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/text/AppText.h"
#include "server/JsonFields.h"
#include "server/TokenPair.h"
#include "services/districts/DistrictService.h"

#include <QtCore/QPointer>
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

// One row of the picker: a tick box in multi-select mode, then the title.
class DistrictRow : public TapArea {
public:
    DistrictRow(const QString &title, std::optional<bool> ticked, QWidget *parent) : TapArea(parent)
    {
        setFixedHeight(48);
        setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(8, 0, 8, 0);
        if (ticked) {
            m_box = new AppCheckBox(*ticked, this);
            line->addWidget(m_box);
        }
        line->addWidget(new AppText(title, {.size = 17, .align = ticked ? Qt::AlignLeading | Qt::AlignVCenter
                                                                         : Qt::AlignCenter,
                                            .maxLines = 1},
                                    this),
                        1);
    }
    AppCheckBox *box() const { return m_box; }

private:
    AppCheckBox *m_box = nullptr;
};
} // namespace

DistrictCreator districtCreator(ApiSession &api, LocalStore &hub, std::function<TokenPair()> tokens)
{
    return [&api, &hub, tokens = std::move(tokens)](QString title) -> QCoro::Task<std::optional<District>> {
        // The session and the hub outlive the picker; the service lives in this frame.
        DistrictService service(api, hub, tokens);
        QCoro::Task<std::optional<District>> saving = service.saveDistrict(std::move(title));
        co_return co_await saving;
    };
}

AppDialog *showDistrictMultiPicker(const std::shared_ptr<DistrictMultiPicker> &picker, QWidget *context)
{
    AppDialogOptions options;
    options.width = 550;
    options.title = u"انتخاب محله"_s;
    options.icon = HeaderIcon{AppIcon::mdi(u"mapMarker"_s), 22};
    options.showSearch = false;
    options.showClose = true;
    options.body = BodyBuilder([picker](QWidget *parent, const Redraw &) -> QWidget * {
        return new DistrictPickerView(picker, parent);
    });
    return AppDialog::present(options, context);
}

DistrictPickerView::DistrictPickerView(std::shared_ptr<DistrictMultiPicker> picker, QWidget *parent)
    : QWidget(parent), m_picker(std::move(picker)), m_selection(m_picker->preselected), m_shown(m_picker->all)
{
    setFixedHeight(kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 10, 15, 10);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    m_search = new AppSearchField({.hint = u"جستجو"_s, .fontSize = 18}, this);
    header->addWidget(m_search, 1);
    if (m_picker->canAdd && m_picker->create) {
        m_cancel = squareButton(u"close"_s, kRed, this);
        m_add = squareButton(u"plus"_s, kBlue, this);
        header->addSpacing(kGap);
        header->addWidget(m_cancel);
        header->addSpacing(4);
        header->addWidget(m_add);
        m_cancel->setFixedWidth(0);
        // The cancel button grows in while a new name is typed.
        m_grow.setDuration(kGrowMs);
        connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_cancel->setFixedWidth(qRound(kButtonSide * value.toDouble()));
        });
        connect(m_add, &TapArea::tapped, this, &DistrictPickerView::pressAdd);
        connect(m_cancel, &TapArea::tapped, this, &DistrictPickerView::pressCancel);
    }
    column->addLayout(header);

    m_spinner = new AppSpinner(SpinnerSize::large, kBlue, 4, this);
    column->addWidget(m_spinner, 1, Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    styleKitScrollBars(m_scroll);
    m_list = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_rows->addStretch();
    m_scroll->setWidget(m_list);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    if (m_picker->multiSelect) {
        m_submit = new AppButton({.height = 50, .label = u"ثبت"_s, .labelSize = 18}, this);
        column->addWidget(m_submit);
        connect(m_submit, &TapArea::tapped, this, &DistrictPickerView::submit);
    }
    connect(m_search, &AppSearchField::changed, this, &DistrictPickerView::filter);
    render();
}

QList<QWidget *> DistrictPickerView::rows() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget *row = m_rows->itemAt(i)->widget())
            out.append(row);
    }
    return out;
}

bool DistrictPickerView::isSelected(const District &district) const
{
    return std::any_of(m_selection.begin(), m_selection.end(), [&](const District &d) { return d.id == district.id; });
}

void DistrictPickerView::filter(const QString &text)
{
    const QString wanted = normaliseDigits(text).toLower();
    m_shown.clear();
    for (const District &district : m_picker->all) {
        if (district.title && district.title->toLower().contains(wanted))
            m_shown.push_back(district);
    }
    render();
}

void DistrictPickerView::toggleSelection(const District &district, bool selected)
{
    if (selected) {
        m_selection.push_back(district);
        return;
    }
    std::erase_if(m_selection, [&](const District &d) { return d.id == district.id; });
}

void DistrictPickerView::tapRow(int shown)
{
    if (shown < 0 || shown >= int(m_shown.size()))
        return;
    const District district = m_shown[std::size_t(shown)];
    if (m_picker->multiSelect) {
        toggleSelection(district, !isSelected(district));
        render();
        return;
    }
    const auto onSubmit = m_picker->onSubmit;
    close();
    if (onSubmit)
        onSubmit({district});
}

void DistrictPickerView::submit()
{
    const auto onSubmit = m_picker->onSubmit;
    const auto chosen = m_selection;
    close();
    if (onSubmit)
        onSubmit(chosen);
}

void DistrictPickerView::pressAdd()
{
    if (m_saving)
        return;
    if (!m_addMode) {
        m_addMode = true;
        render();
        return;
    }
    addDistrict();
}

void DistrictPickerView::pressCancel()
{
    m_addMode = false;
    render();
}

QCoro::Task<> DistrictPickerView::addDistrict()
{
    QPointer self(this);
    const auto picker = m_picker;
    m_saving = true;
    render();
    const auto added = co_await picker->create(m_search->controller()->text());
    if (!self) {
        if (added && picker->onAdded)
            picker->onAdded(*added);
        co_return;
    }
    m_saving = false;
    if (!added) {
        m_addMode = false;
        render();
        co_return;
    }
    close();
    if (picker->onAdded)
        picker->onAdded(*added);
}

void DistrictPickerView::close()
{
    if (auto *route = ModalRoute::of(this))
        route->close();
}

void DistrictPickerView::render()
{
    if (m_add) {
        m_add->setIcon(AppIcon::mdi(m_addMode ? u"check"_s : u"plus"_s));
        const double target = m_addMode ? 1 : 0;
        const double now = m_cancel->width() / double(kButtonSide);
        if (now != target) {
            m_grow.stop();
            m_grow.setStartValue(now);
            m_grow.setEndValue(target);
            m_grow.start();
        }
    }
    m_search->setConfiguration({.hint = m_addMode ? u"نام محله"_s : u"جستجو"_s, .fontSize = 18,
                                .controller = m_search->controller()});
    m_spinner->setVisible(m_saving);
    m_scroll->setVisible(!m_saving);
    if (m_submit)
        m_submit->setVisible(!m_saving);
    // Made again from the shown list; a row may be the one whose tap runs this.
    for (QWidget *row : rows()) {
        m_rows->removeWidget(row);
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    for (std::size_t i = 0; i < m_shown.size(); ++i) {
        const District &district = m_shown[i];
        std::optional<bool> ticked;
        if (m_picker->multiSelect)
            ticked = isSelected(district);
        auto *row = new DistrictRow(district.title.value_or(QString()), ticked, m_list);
        m_rows->insertWidget(int(i), row);
        connect(row, &TapArea::tapped, this, [this, i] { tapRow(int(i)); });
        if (row->box()) {
            connect(row->box(), &AppCheckBox::changed, this, [this, district](bool value) {
                toggleSelection(district, value);
            });
        }
    }
}

} // namespace dv
