#include "files/hashtags/HashtagsPage.h"

#include "common/controls/AppSearchField.h"
#include "common/controls/Buttons.h"
#include "common/controls/Surface.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/ModalRoute.h"
#include "common/dialogs/Sheets.h"
#include "common/dialogs/TextInputDialog.h"
#include "common/frames/PageFrame.h"
#include "common/icons/IconView.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "services/files/FileService.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The card behind a row: the whole card is one tap.
class RowCard : public TapArea {
public:
    using TapArea::TapArea;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        paintSurface(painter, box, CornerRadii::all(10), AppPalette::card(), 1);
        paintInk(painter, roundedPath(box, CornerRadii::all(10)));
    }
};

void openFileList(QWidget *context, const RouteArguments &arguments)
{
    [](QWidget *where, RouteArguments args) -> QCoro::Task<> {
        // Named: g++ 12 destroys the temporaries of an awaited expression twice.
        QCoro::Task<> push = pushRoute(where, u"file_list"_s, std::move(args));
        co_await push;
    }(context, arguments);
}

} // namespace

// ---- CountBadge

CountBadge::CountBadge(qint64 count, QWidget *parent) : QWidget(parent), m_count(count)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CountBadge::setCount(qint64 count)
{
    if (count == m_count)
        return;
    m_count = count;
    updateGeometry();
    update();
}

QSize CountBadge::sizeHint() const
{
    const QFontMetrics metrics(appFont(13));
    return QSize(std::max(28, metrics.horizontalAdvance(QString::number(m_count)) + 16), 24);
}

void CountBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppPalette::accent());
    const QRectF box(rect());
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(QColor(0xFF, 0xFF, 0xFF));
    painter.setFont(appFont(13));
    painter.drawText(box, Qt::AlignCenter, QString::number(m_count));
}

// ---- ActionReveal

ActionReveal::ActionReveal(int width, QWidget *content, QWidget *parent)
    : QWidget(parent), m_width(width), m_content(content)
{
    if (m_content) {
        m_content->setParent(this);
        m_content->move(0, 0);
    }
    m_animation.setDuration(kDurationMs);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { apply(value.toDouble()); });
    apply(0);
}

void ActionReveal::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_animation.stop();
    m_animation.setStartValue(m_fraction);
    m_animation.setEndValue(shown ? 1.0 : 0.0);
    m_animation.start();
}

void ActionReveal::apply(double fraction)
{
    m_fraction = fraction;
    const int now = int(std::lround(fraction * m_width));
    setFixedWidth(now);
    if (m_content) {
        const QSize size = m_content->sizeHint();
        m_content->setGeometry(0, (height() - size.height()) / 2, m_width, size.height());
        // Pressable only while it is out whole.
        m_content->setVisible(now > 0);
        m_content->setEnabled(m_shown && fraction >= 1.0);
    }
}

// ---- HashtagRow

HashtagRow::HashtagRow(Hashtag hashtag, int index, QWidget *parent)
    : QWidget(parent), m_hashtag(std::move(hashtag)), m_index(index)
{
    setFixedHeight(kHeight);
    m_card = new RowCard(this);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_card);

    auto *row = new QHBoxLayout(m_card);
    row->setContentsMargins(5, 0, 5, 0);
    row->setSpacing(0);
    row->addSpacing(5);
    row->addWidget(new IconView(AppIcon::mdi(u"poundBox"_s), 22, PaletteSlot::listIcon));
    row->addSpacing(5);
    m_title = new AppText(m_hashtag.title.value_or(QString()),
                          {.size = 17, .overflow = TextOverflow::ellipsis, .maxLines = 1});
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    m_badge = new CountBadge(0);
    row->addWidget(m_badge);
    m_countGap = new QWidget;
    m_countGap->setFixedWidth(10);
    row->addWidget(m_countGap);

    const auto button = [](const char *icon, ThemeColor color) {
        return new AppIconButton({.radius = 18, .background = PaletteSlot::background,
                                  .icon = AppIcon::mdi(QString::fromLatin1(icon)), .iconSize = 22, .iconColor = color});
    };
    m_edit = button("pencil", QColor(0x2E, 0x7D, 0x32));
    m_delete = button("deleteForever", QColor(0xE5, 0x39, 0x35));
    for (auto [width, content] : std::initializer_list<std::pair<int, QWidget *>>{
             {10, nullptr}, {36, m_edit}, {20, nullptr}, {36, m_delete}, {20, nullptr}}) {
        auto *reveal = new ActionReveal(width, content);
        reveal->setFixedHeight(40);
        m_reveals.append(reveal);
        row->addWidget(reveal);
    }
    m_actions = button("dotsVertical", PaletteSlot::actionIcon);
    row->addWidget(m_actions);

    connect(m_card, &TapArea::tapped, this, [this] { Q_EMIT opened(m_hashtag); });
    connect(m_actions, &TapArea::tapped, this, [this] { toggleActions(); });
    connect(m_edit, &TapArea::tapped, this, [this] {
        toggleActions();
        Q_EMIT editRequested(m_index);
    });
    connect(m_delete, &TapArea::tapped, this, &HashtagRow::confirmDelete);
    refresh();
}

bool HashtagRow::showsCountGap() const { return m_count > 0 || m_counting; }

void HashtagRow::countFiles(const std::function<qint64(const Hashtag &)> &counter)
{
    if (!m_countNeeded || m_counting)
        return;
    m_counting = true;
    refresh();
    m_count = counter ? counter(m_hashtag) : 0;
    m_countNeeded = false;
    Q_EMIT counted(m_count);
    m_counting = false;
    refresh();
}

void HashtagRow::toggleActions(std::optional<bool> show)
{
    m_actionsShown = show.value_or(!m_actionsShown);
    refresh();
    if (m_actionsShown)
        Q_EMIT actionsRevealed();
}

void HashtagRow::confirmDelete()
{
    toggleActions();
    MessageSheet sheet = MessageSheet::confirmation(kDeleteMessage.toString(), {},
                                                    AppGlobals::assetsDirectory() + kDeleteAnimation.toString());
    sheet.title = kDeleteTitle.toString();
    QPointer self(this);
    const QString serverId = m_hashtag.serverId.value_or(QString());
    sheet.firstAction = [self, serverId] {
        if (self)
            Q_EMIT self->deleteConfirmed(serverId);
    };
    MessageSheetRoute::present(std::move(sheet), this);
}

void HashtagRow::refresh()
{
    m_badge->setCount(m_count);
    m_badge->setVisible(m_count >= 1 && !m_counting);
    m_countGap->setVisible(showsCountGap());
    for (ActionReveal *reveal : m_reveals)
        reveal->setShown(m_actionsShown);
    m_actions->setIcon(AppIcon::mdi(m_actionsShown ? u"close"_s : u"dotsVertical"_s));
}

// ---- HashtagList

HashtagList::HashtagList(std::function<qint64(const Hashtag &)> counter, QWidget *parent)
    : QWidget(parent), m_counter(std::move(counter))
{
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 5, 0, 80);
    m_column->setSpacing(6);
    m_column->addStretch();
    m_scroll->setWidget(m_content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

void HashtagList::build(const std::vector<Hashtag> &shown)
{
    for (HashtagRow *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    m_toCount.clear();
    int index = 0;
    for (const Hashtag &hashtag : shown) {
        auto *row = new HashtagRow(hashtag, index++);
        m_column->insertWidget(m_column->count() - 1, row);
        m_rows.append(row);
        const qint64 localId = qint64(hashtag.id);
        connect(row, &HashtagRow::counted, this, [this, localId](qint64 count) { Q_EMIT counted(count, localId); });
        connect(row, &HashtagRow::actionsRevealed, this, [this, row] { onRowActionsShown(row); });
        connect(row, &HashtagRow::editRequested, this, &HashtagList::editRequested);
        connect(row, &HashtagRow::deleteConfirmed, this, &HashtagList::deleteConfirmed);
        connect(row, &HashtagRow::opened, this, &HashtagList::opened);
        m_toCount.emplace_back(row);
    }
    countNext();
}

void HashtagList::onRowActionsShown(HashtagRow *row)
{
    if (row == m_remembered)
        return;
    if (m_remembered)
        m_remembered->toggleActions(false);
    m_remembered = row;
}

void HashtagList::countNext()
{
    // One count per event-loop turn, never while painting: a long list stays responsive.
    if (m_countScheduled || m_toCount.empty())
        return;
    m_countScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_countScheduled = false;
        while (!m_toCount.empty()) {
            const QPointer<HashtagRow> row = m_toCount.front();
            m_toCount.pop_front();
            if (row) {
                row->countFiles(m_counter);
                break;
            }
        }
        countNext();
    });
}

// ---- the page

FileListArgs hashtagFileListArgs(const Hashtag &hashtag)
{
    FileListArgs args;
    args.filters = {
        FilterCriterion::make(u"hashtag_id"_s, QString::number(qint64(hashtag.id))),
        FilterCriterion::make(u"trade_ref"_s, u"1"_s, u"16"_s),
        FilterCriterion::make(u"ignore_delete"_s, u"true"_s),
    };
    args.pageTitle = u"فایل های برچسب "_s + hashtag.title.value_or(QString());
    args.isFiltered = true;
    args.channelPage = false;
    args.removeWhenDelete = false;
    args.isSearch = false;
    args.canSetArchiveDate = false;
    args.lottieAnimation = AppGlobals::assetsDirectory() + u"/image/placeholder/dravonel_empty.webp"_s;
    return args;
}

HashtagsPage::HashtagsPage(HashtagsServices services, OpenFiles openFiles, QWidget *parent)
    : QWidget(parent), m_openFiles(openFiles ? std::move(openFiles) : OpenFiles(&openFileList))
{
    LocalStore &hub = services.hub;
    ApiSession &api = services.api;
    m_bloc = new HashtagsBloc(std::move(services), this);

    auto *body = new QWidget;
    m_column = new QWidget(body);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(10);
    m_search = new AppSearchField({.hint = u"جستجو"_s});
    column->addWidget(m_search);
    m_list = new HashtagList([&hub, &api](const Hashtag &hashtag) {
        const std::vector<FilterCriterion> criteria{
            FilterCriterion::make(u"hashtag_ref"_s, hashtag.serverId.value_or(QString())),
            FilterCriterion::make(u"ignore_delete"_s, u"true"_s)};
        return qint64(FileService(api, hub, {}).countFilesMatching(criteria, std::nullopt, std::nullopt));
    });
    column->addWidget(m_list, 1);
    m_add = new AppIconButton({.radius = 28, .background = PaletteSlot::accent, .icon = AppIcon::mdi(u"plus"_s),
                               .iconSize = 30, .iconColor = QColor(0xFF, 0xFF, 0xFF), .elevation = 3},
                              body);
    m_add->raise();

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"poundBoxOutline"_s);
    frame.body = body;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));
    fillBackground(this, PaletteSlot::background);
    body->installEventFilter(this);

    connect(m_search, &AppSearchField::changed, this, [this](const QString &text) { m_bloc->add(HashtagsSearched{text}); });
    connect(m_add, &TapArea::tapped, this, [this] { openNameDialog(); });
    connect(m_list, &HashtagList::counted, this,
            [this](qint64 count, qint64 localId) { m_bloc->add(HashtagFileCounted{count, localId}); });
    connect(m_list, &HashtagList::editRequested, this, [this](int index) { m_bloc->add(HashtagEditRequested{index}); });
    connect(m_list, &HashtagList::deleteConfirmed, this,
            [this](const QString &serverId) { m_bloc->add(HashtagDeleteRequested{serverId}); });
    connect(m_list, &HashtagList::opened, this,
            [this](const Hashtag &hashtag) { m_openFiles(this, queryArguments(hashtagFileListArgs(hashtag).toJson())); });
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    m_bloc->add(HashtagsLoad{});
}

void HashtagsPage::draw(const HashtagsState &state)
{
    // A rename request only opens its dialog; the list stays as it is drawn.
    if (state.status == HashtagStatus::edit) {
        if (const auto renamed = state.editing())
            openNameDialog(renamed);
        return;
    }
    if (state.search && m_search->controller() != state.search.get())
        m_search->setConfiguration({.hint = u"جستجو"_s, .controller = state.search.get()});
    m_list->build(state.shown);
}

void HashtagsPage::openNameDialog(const std::optional<Hashtag> &renamed)
{
    QPointer bloc(m_bloc);
    const std::optional<QString> serverId = renamed ? std::optional(renamed->serverId.value_or(QString())) : std::nullopt;
    auto dialog = std::make_shared<TextInputDialog>(
        kDialogLabel.toString(),
        [bloc, serverId](const QString &title) {
            if (bloc)
                bloc->add(HashtagSaveRequested{title, serverId});
        },
        kDialogTitle.toString());
    dialog->icon = HeaderIcon{AppIcon::mdi(u"poundBox"_s), 25, PaletteSlot::accent};
    dialog->initialText = renamed ? renamed->title.value_or(QString()) : QString();
    AppDialog *shown = TextInputDialog::show(dialog, this);
    if (renamed && shown) {
        // The request is spent when its dialog goes, whichever way it is closed.
        connect(shown, &ModalRoute::finished, this, [bloc] {
            if (bloc)
                bloc->add(HashtagEditClosed{});
        });
    }
}

bool HashtagsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_column->parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void HashtagsPage::place()
{
    QWidget *body = m_column->parentWidget();
    const int width = body->width();
    const int columnWidth = width > kColumnWidth ? kColumnWidth : width;
    m_column->setGeometry((width - columnWidth) / 2, 0, columnWidth, body->height());
    const QSize add = m_add->sizeHint();
    // Near the bottom, in the middle of the column.
    m_add->setGeometry((width - add.width()) / 2, body->height() - add.height() - 20, add.width(), add.height());
}

QWidget *buildHashtagsPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new HashtagsPage(HashtagsServices::of(*session), {}, parent);
}

} // namespace dv
