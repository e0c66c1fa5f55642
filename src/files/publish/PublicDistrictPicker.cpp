#include "files/publish/PublicDistrictPicker.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/Indicators.h"
#include "common/controls/ListDialogRow.h"
#include "common/controls/ScrollStyle.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "widgets/publish/PublishWidgets.h"
#include "server/JsonFields.h"
#include "services/districts/PublicDistrictService.h"
#include "services/files/FileService.h"
#include "shell/SessionManager.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {
constexpr int kButtonSide = 40;
constexpr int kGap = 10;
const QColor kAddBlue(0x0D, 0x47, 0xA1);
const QColor kCancelRed(0xE5, 0x39, 0x35);
} // namespace

AppDialog *PublicDistrictPicker::show(QWidget *context, QString cityId, std::vector<PublicDistrict> districts,
                                      Handler onAdded, Handler onSelected)
{
    auto *session = sessionAbove(context);
    if (!session)
        return nullptr;
    AppDialogOptions options;
    options.width = 550;
    options.title = u"انتخاب محله"_s;
    options.icon = HeaderIcon{AppIcon::mdi(u"mapMarker"_s), 22};
    QPointer<SessionManager> guard(session);
    options.body = BodyBuilder([=](QWidget *parent, const Redraw &) -> QWidget * {
        if (!guard)
            return new QWidget(parent);
        return new PublicDistrictPicker(*guard, cityId, districts, onAdded, onSelected, parent);
    });
    return AppDialog::present(options, context);
}

PublicDistrictPicker::PublicDistrictPicker(SessionManager &session, QString cityId,
                                           std::vector<PublicDistrict> districts, Handler onAdded,
                                           Handler onSelected, QWidget *parent)
    : QWidget(parent)
    , m_cityId(std::move(cityId))
    , m_all(std::move(districts))
    , m_shown(m_all)
    , m_onAdded(std::move(onAdded))
    , m_onSelected(std::move(onSelected))
    , m_service(std::make_unique<PublicDistrictService>(session.apiSession(),
                                                        FileService::signedInUserTokens(session.store())))
{
    setFixedHeight(kBodyHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(15, 10, 15, 10);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    m_search = new AppSearchField({.hint = u"جستجو"_s, .fontSize = 18}, this);
    m_cancel = new AppIconButton({.background = kCancelRed, .icon = AppIcon::mdi(u"close"_s), .iconSize = 22,
                                  .iconColor = QColor(0xFF, 0xFF, 0xFF), .width = kButtonSide,
                                  .height = kButtonSide},
                                 this);
    m_gap = new QWidget(this);
    m_add = new AppIconButton({.background = kAddBlue, .icon = AppIcon::mdi(u"plus"_s), .iconSize = 22,
                               .iconColor = QColor(0xFF, 0xFF, 0xFF), .width = kButtonSide, .height = kButtonSide},
                              this);
    row->addWidget(m_search, 1);
    row->addSpacing(kGap);
    row->addWidget(m_cancel);
    row->addWidget(m_gap);
    row->addWidget(m_add);
    column->addLayout(row);

    m_spinner = new AppSpinner(SpinnerSize::large, kAddBlue, 4, this);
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
    // The rows lie on the dialog's own card.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    // The cancel button and its gap grow in with add mode.
    m_grow.setDuration(kGrowMs);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        m_cancel->setFixedWidth(qRound(kButtonSide * t));
        m_gap->setFixedWidth(qRound(kGap * t));
    });
    m_cancel->setFixedWidth(0);
    m_gap->setFixedWidth(0);

    connect(m_search, &AppSearchField::changed, this, &PublicDistrictPicker::filter);
    connect(m_add, &TapArea::tapped, this, &PublicDistrictPicker::pressAdd);
    connect(m_cancel, &TapArea::tapped, this, &PublicDistrictPicker::pressCancel);
    render();
    if (!m_loadStarted && m_all.empty())
        firstLoad();
}

PublicDistrictPicker::~PublicDistrictPicker() = default;

QList<ListDialogRow *> PublicDistrictPicker::rows() const { return m_list->findChildren<ListDialogRow *>(); }

QCoro::Task<> PublicDistrictPicker::firstLoad()
{
    QPointer self(this);
    m_busy = true;
    m_loadStarted = true;
    render();
    auto answer = co_await m_service->listByCity(m_cityId);
    if (!self)
        co_return;
    m_all.insert(m_all.end(), answer.begin(), answer.end());
    // What was typed meanwhile is applied with the next change of the text.
    m_shown.insert(m_shown.end(), m_all.begin(), m_all.end());
    m_busy = false;
    m_addMode = false;
    render();
}

void PublicDistrictPicker::filter(const QString &text)
{
    const QString wanted = normaliseDigits(text).toLower();
    m_shown.clear();
    for (const PublicDistrict &district : m_all) {
        if (district.title.toLower().contains(wanted))
            m_shown.push_back(district);
    }
    render();
}

void PublicDistrictPicker::choose(int shownIndex)
{
    if (shownIndex < 0 || shownIndex >= static_cast<int>(m_shown.size()))
        return;
    const PublicDistrict district = m_shown[static_cast<size_t>(shownIndex)];
    Handler handler = m_onSelected;
    close();
    if (handler)
        handler(district);
}

void PublicDistrictPicker::pressAdd()
{
    if (m_busy)
        return;
    if (!m_addMode) {
        m_addMode = true;
        render();
        return;
    }
    add();
}

void PublicDistrictPicker::pressCancel()
{
    m_addMode = false;
    render();
}

QCoro::Task<> PublicDistrictPicker::add()
{
    QPointer self(this);
    m_busy = true;
    render();
    const auto added = co_await m_service->add(m_cityId, m_search->controller()->text());
    if (!self)
        co_return;
    m_busy = false;
    render();
    if (!added)
        co_return;
    Handler handler = m_onAdded;
    close();
    if (handler)
        handler(*added);
}

void PublicDistrictPicker::close()
{
    if (auto *route = ModalRoute::of(this))
        route->close();
}

void PublicDistrictPicker::render()
{
    m_add->setIcon(AppIcon::mdi(m_addMode ? u"check"_s : u"plus"_s));
    const double grown = m_addMode ? 1 : 0;
    const double now = m_cancel->width() / double(kButtonSide);
    if (now != grown && (m_grow.state() != QAbstractAnimation::Running || m_grow.endValue().toDouble() != grown)) {
        m_grow.stop();
        m_grow.setStartValue(now);
        m_grow.setEndValue(grown);
        m_grow.start();
    }
    m_spinner->setVisible(m_busy);
    m_scroll->setVisible(!m_busy);
    // The rows are few (one city's districts): they are made again from the shown list.
    for (ListDialogRow *row : rows())
        delete row;
    for (size_t i = 0; i < m_shown.size(); ++i) {
        auto *row = new ListDialogRow(ListDialogItem{.title = m_shown[i].title}, m_list);
        m_rows->insertWidget(static_cast<int>(i), row);
        connect(row, &TapArea::tapped, this, [this, i] { choose(static_cast<int>(i)); });
    }
}

} // namespace dv
