#include "FileListPage.h"
#include "FileListRoute.h"

#include "common/clock/KitTimer.h"
#include "common/controls/Buttons.h"
#include "common/controls/SegmentedTabBar.h"
#include "common/controls/TapArea.h"
#include "common/desktop/AppGlobals.h"
#include "common/desktop/DesktopTab.h"
#include "common/desktop/DesktopTabsController.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ListDialogs.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/media/AppImage.h"
#include "common/messages/AppToast.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/DesktopTabScope.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/routing/TabActions.h"
#include "common/state/EnumText.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/MaterialSwatch.h"
#include "common/theme/ThemeChange.h"
#include "files/actions/FileItemPopup.h"
#include "files/actions/FileMenuEntries.h"
#include "files/actions/FileSelectionBar.h"
#include "files/listpage/FileListHeader.h"
#include "files/listpage/FileTableView.h"
#include "files/listpage/PropertyTypeTabBar.h"
#include "objectdb/StoreError.h"
#include "repositories/BinderRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "server/JsonFields.h"
#include "services/files/FileLabels.h"
#include "services/files/FileService.h"
#include "shell/RouteNavigator.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"
#include "shell/SettingsRepository.h"
#include "store/LocalStore.h"
#include "store/entities/FormToggle.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <boost/json/parse.hpp>

using namespace Qt::StringLiterals;

namespace dv {

namespace {

// One of the search list's four coloured buttons: an icon and a label on a shade-600 band.
class ColouredAction : public TapArea {
public:
    // The icon is resolved once here and kept, while the label is measured again at each paint.
    // The label doubles as the accessible name, since painted text is invisible to screen readers.
    ColouredAction(QString label, QString icon, QColor color, QWidget *parent = nullptr)
        : TapArea(parent), m_label(std::move(label)), m_icon(AppIcon::mdi(icon)), m_color(color)
    {
        setFixedHeight(50);
        setAccessibleName(m_label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_color);
        const QFont font = appFont(22);
        const double text = QFontMetricsF(font).horizontalAdvance(m_label);
        // Icon (28), gap (10) and label are centred as one group, with the icon on the right for
        // right-to-left reading. With a width of 300 and a label of 100, total is 138 and right is
        // 219: the icon covers 191 to 219 and the label starts at 81.
        const double total = 28 + 10 + text;
        const double right = width() / 2.0 + total / 2;
        m_icon.paint(painter, QRectF(right - 28, 0, 28, height()), 28, Qt::white);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // The rectangle is computed in absolute coordinates, so AlignAbsolute keeps Qt from
        // mirroring the alignment in a right-to-left widget. The extra pixel of width leaves room
        // for a fractional text advance.
        painter.drawText(QRectF(right - total, 0, text + 1, height()), Qt::AlignCenter | Qt::AlignAbsolute, m_label);
    }

private:
    QString m_label;
    AppIcon m_icon;
    QColor m_color;
};

// A chip of the search list's criteria strip.
class CriterionChipView : public QWidget {
public:
    // The chip is copied, so the view doesn't depend on the list it was built from. onRemove is
    // connected only for a removable chip; for a fixed one it is dropped unused.
    CriterionChipView(const CriterionChip &chip, std::function<void()> onRemove, QWidget *parent = nullptr)
        : QWidget(parent), m_chip(chip)
    {
        setLayoutDirection(Qt::RightToLeft);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 5, 10, 5);
        row->setSpacing(8);
        if (chip.removable) {
            AppIconButton::Options options;
            options.radius = 15;
            options.icon = AppIcon::mdi(u"close"_s);
            options.iconSize = 18;
            options.iconColor = ThemeColor(Qt::white);
            options.background = ThemeColor(QColor(0x0d, 0x47, 0xa1).lighter(130));
            auto *remove = new AppIconButton(options);
            connect(remove, &TapArea::tapped, this, std::move(onRemove));
            row->addWidget(remove);
        }
        // A label criterion has no text: an empty 24 by 24 widget reserves its place in the row,
        // and paintEvent draws the coloured circle at that widget's geometry. The layout therefore
        // decides where the circle goes.
        if (chip.labelColor) {
            auto *mark = new QWidget;
            mark->setFixedSize(24, 24);
            row->addWidget(mark);
            m_mark = mark;
        } else {
            auto *text = new QLabel(chip.text);
            text->setFont(appFont(16));
            QColor colour = Qt::white;
            // A criterion that can't be removed is dimmed to 70% white. HexArgb is needed below
            // because the plain colour name would lose the alpha.
            if (!chip.removable)
                colour.setAlphaF(0.7);
            text->setStyleSheet(u"color: %1; background: transparent;"_s.arg(colour.name(QColor::HexArgb)));
            row->addWidget(text);
        }
        setFixedHeight(40);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_chip.removable ? QColor(0x0d, 0x47, 0xa1) : QColor(0x60, 0x7d, 0x8b));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
        // m_mark is set only when the chip has a label colour, which is what makes dereferencing
        // the optional colour valid here.
        if (m_mark) {
            const QRectF box = QRectF(m_mark->geometry());
            painter.setBrush(*m_chip.labelColor);
            painter.setPen(QPen(Qt::white, 1.2));
            painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        }
    }

private:
    CriterionChip m_chip;
    QWidget *m_mark = nullptr;
};

// The filtered list's trade beside the title: "همه" or the trade's name and a chevron.
class TradeTypeChip : public QWidget {
public:
    explicit TradeTypeChip(QWidget *parent = nullptr) : QWidget(parent) { setFixedHeight(30); }
    void setTrade(std::optional<qint64> trade)
    {
        // An empty optional never equals -1, so a missing trade goes to tradeTypeLabel and only an
        // explicit -1 gives the "all" text.
        m_text = trade == -1 ? u"همه"_s : tradeTypeLabel(trade);
        // The fixed width is the text plus 18 for the chevron, 3 for the gap and 8 of padding on
        // each side. paintEvent subtracts the same numbers, so the two have to change together.
        setFixedWidth(int(QFontMetricsF(appFont(14)).horizontalAdvance(m_text)) + 18 + 3 + 16);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor faded = Qt::white;
        faded.setAlphaF(0.7);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.setFont(appFont(14));
        painter.setPen(faded);
        // Undoes the sum made in setTrade. For a text of 40 the chip is 77 wide, so the text box
        // is 40 wide and starts at 29, clear of the chevron that ends at 22.
        const QRectF text(width() - 8 - (width() - 16 - 21), 0, width() - 16 - 21, height());
        painter.drawText(text, Qt::AlignCenter | Qt::AlignAbsolute, m_text);
        AppIcon::mdi(u"chevronDown"_s).paint(painter, QRectF(4, 0, 18, height()), 18, faded);
    }

private:
    QString m_text;
};

// Collects the titles of the toggles filed under the "trade" parent key. Query and copying happen
// inside one read on the store, so the titles come from a single consistent view. A toggle without
// a title still adds an empty string, which keeps one entry per row found.
QStringList tradeTitlesOf(LocalStore &hub)
{
    QStringList titles;
    const auto files = ServiceLocator::get<FileRepository>(hub);
    hub.store().read([&] {
        const auto toggles = files->box<FormToggle>().query(FormToggle_::parentKey.equals(u"trade"_s)).build().find();
        for (const FormToggle &toggle : toggles)
            titles.append(toggle.title.value_or(QString()));
    });
    return titles;
}

} // namespace

// The width the holder lays its grid out by: the list body's, or the page's before the
// body stands.
class FileListPage::ViewWidth : public ListViewWidth {
public:
    // The services share this object and may ask for the width after the widget is gone; the
    // guarded pointer then reads as null and the width is 0.
    QPointer<QWidget> view;
    double logicalWidth() const override { return view ? view->width() : 0; }
};

// The pending result callback is taken at construction, because it belongs to the route push that
// is creating this page; a later push could replace it. Without a session in reach the page stays
// unstarted, with m_bloc null, and showEvent tries again.
FileListPage::FileListPage(QString arguments, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
    , m_opener(takePendingRouteResult())
    , m_width(std::make_shared<ViewWidth>())
{
    setLayoutDirection(Qt::RightToLeft);
    m_width->view = this;
    makeScrollSave();
    if (auto *session = DependencyScope::find<SessionManager>(this)) {
        FileListServices services{session->store(), session->apiSession(), session->pageEvents()};
        start(services, {});
    }
}

// Takes ready-made services and starts at once, whether or not a session is in reach. As m_bloc is
// then set, showEvent doesn't start the page a second time.
FileListPage::FileListPage(FileListServices services, FileActionServices actions, QString arguments, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
    , m_opener(takePendingRouteResult())
    , m_width(std::make_shared<ViewWidth>())
{
    setLayoutDirection(Qt::RightToLeft);
    m_width->view = this;
    makeScrollSave();
    start(std::move(services), std::move(actions));
}

// A scroll offset still waiting for its timer is written now, while m_services is alive, or it
// would be lost when the page closes. The popup may already be gone, hence the test.
FileListPage::~FileListPage()
{
    saveScrollPosition();
    if (m_popup)
        m_popup->close();
}

void FileListPage::makeScrollSave()
{
    m_scrollSave = new KitTimer(this);
    m_scrollSave->setSingleShot(true);
    m_scrollSave->setInterval(kScrollSaveMs);
    connect(m_scrollSave, &KitTimer::timeout, this, &FileListPage::saveScrollPosition);
}

void FileListPage::saveScrollPosition()
{
    // The offset is taken out before it is written, so each one is tried at most once: after the
    // timer has saved it, the destructor finds nothing left. A failed write isn't retried.
    const auto unsaved = std::exchange(m_unsavedScroll, std::nullopt);
    if (!unsaved || !m_services)
        return;
    try {
        ServiceLocator::get<BinderRepository>(m_services->hub)->saveScrollPosition(unsaved->first, unsaved->second);
    } catch (const StoreError &error) {
        // The place in a binder is a convenience; a closed or failing store loses only it.
        qWarning().noquote() << "file list: the binder's place was not kept:" << error.what();
    }
}

// Going back with the item popup open closes just the popup and keeps the page; the next attempt
// is allowed to leave.
QCoro::Task<bool> FileListPage::willPop()
{
    if (m_popup && m_popup->isOpen()) {
        m_popup->dismiss();
        co_return false;
    }
    co_return true;
}

const FileListState &FileListPage::state() const
{
    // Needs a started page: before start has run there is no bloc to read from.
    return m_bloc->state();
}

// m_bloc marks whether the page has started, so showing it repeatedly starts it once. If the
// session still can't be found, nothing happens and the next show tries again.
void FileListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A page built before its router joined the window finds the session now.
    if (!m_bloc) {
        if (auto *session = DependencyScope::find<SessionManager>(this)) {
            FileListServices services{session->store(), session->apiSession(), session->pageEvents()};
            start(services, {});
        }
    }
}

// Wires the page together, and the order matters. The callbacks are put into services before it is
// copied into m_services and the bloc, and the change signal is connected before the load request
// is added, so that no state passes unseen.
void FileListPage::start(FileListServices services, FileActionServices actions)
{
    auto *session = DependencyScope::find<SessionManager>(this);
    if (session) {
        // The channel is looked up at each call instead of being captured, so a channel changed in
        // the session is picked up. No channel, no "_id", or an "_id" that isn't a string all give
        // an empty string.
        services.agentChannelId = [session] {
            const auto &channel = session->agentChannel();
            if (!channel)
                return QString();
            const auto *id = channel->if_contains("_id");
            return id && id->is_string() ? QString::fromUtf8(id->as_string().data(), qsizetype(id->as_string().size()))
                                         : QString();
        };
        services.saveSettings = [session](const std::shared_ptr<Settings> &settings) {
            SettingsRepository(*session).saveSettings(settings);
        };
    }
    // Message display and view width are set here regardless of what the caller supplied, since
    // both depend on this page.
    services.showMessage = [](const QString &text) { showToast(text); };
    services.viewWidth = m_width;
    // Tokens given by the caller take precedence; otherwise they come from the user signed in to
    // the local store.
    m_files = std::make_unique<FileService>(services.api, services.hub,
                                            services.tokens ? services.tokens
                                                            : FileService::signedInUserTokens(services.hub));
    m_services = std::make_shared<FileListServices>(services);
    m_bloc = new FileListBloc(services, this);
    m_actions = std::move(actions);
    // A send function supplied by the caller marks the actions as complete and they are kept as
    // they are. Without one, a session provides the whole set, and without a session only send is
    // filled in, leading to this page's bloc.
    if (session && !m_actions.send)
        m_actions = makeFileActionServices(*session, sinkOf(*m_bloc));
    else if (!m_actions.send)
        m_actions.send = sinkOf(*m_bloc);
    m_popup = new FileItemPopup(this);
    m_content = new QWidget;
    m_content->setLayoutDirection(Qt::RightToLeft);
    // The layout stays empty until buildBody adds the scaffold, which in turn takes in m_content
    // through the frame.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    connect(m_bloc, &BlocBase::changed, this, &FileListPage::onStateChanged);
    m_bloc->add(FileListLoadRequested{m_arguments});
}

// Decides what a new state means for the page. A toast is checked first and a close second; both
// return early, so the widgets and the m_state snapshot stay as the last draw left them.
void FileListPage::onStateChanged()
{
    const FileListState &state = m_bloc->state();
    if (state.toast) {
        // A toast is shown over the page as it stands, without drawing it again.
        state.toast->show(this);
        return;
    }
    if (state.status == FileListStatus::close) {
        // The first page of a desktop tab has nothing to go back to: its tab closes.
        closeScreen(this);
        return;
    }
    draw();
}

// Copies the bloc's state into a shared snapshot and hands it to whichever widgets this page kind
// has. The header, the body and the page's own handlers keep using this snapshot, so they agree
// with what is on screen until the next draw.
void FileListPage::draw()
{
    ++m_draws;
    m_state = std::make_shared<const FileListState>(m_bloc->state());
    const FileListState &state = *m_state;
    // While the list is still opening only the snapshot is updated. Building now could fix the
    // layout before the page kind is settled.
    if (state.status == FileListStatus::open)
        return;
    // Runs once: the layout follows the page kind of this first drawn state and isn't rebuilt if a
    // later state has another kind.
    if (!m_frame)
        buildBody();
    m_frame->headerBar()->titleText()->setText(state.title);
    // The cast holds because buildBody is the only place that sets m_tradeChip, and it stores a
    // TradeTypeChip or null.
    if (m_tradeChip)
        static_cast<TradeTypeChip *>(m_tradeChip.data())->setTrade(state.tradeType);
    if (m_header)
        m_header->setState(m_state);
    if (m_selectionBar)
        m_selectionBar->setState(state);
    if (m_tabs)
        m_tabs->setTabs(state.tabs, state.actionBarSwatch);
    if (m_chipStrip)
        drawChips();
    if (m_matchTabs) {
        SegmentedTabBar::Options options = [&] {
            SegmentedTabBar::Options o;
            o.labels = {u"بررسی نشده"_s, u"مناسب نیست"_s, u"بازدید شد"_s, u"بیعانه دریافت شد"_s};
            o.icons = {AppIcon::mdi(u"fileQuestion"_s), AppIcon::mdi(u"emoticonSad"_s), AppIcon::mdi(u"eye"_s),
                       AppIcon::mdi(u"cash"_s)};
            QList<int> counts;
            // The counts are taken over all files, not just those of the chosen tab, so each tab
            // keeps its number while another one is selected.
            for (qint64 count : matchTabCounts(state.files))
                counts.append(int(count));
            o.counts = counts;
            // The bar has four tabs, so a matchTab outside 0 to 3 selects the first: 2 stays 2,
            // while -1 or 4 becomes 0.
            o.selectedIndex = state.matchTab >= 0 && state.matchTab <= 3 ? int(state.matchTab) : 0;
            o.width = std::max(300, width());
            return o;
        }();
        m_matchTabs->setOptions(options);
        // On a match page the grid gets just the files of the chosen tab. A grid index is then not
        // an index into m_state->files, which is why the tap handlers look items up through
        // grid()->items().
        m_body->setState(m_state, matchTabFiles(), int(state.matchTab));
    } else if (m_body) {
        m_body->setState(m_state);
    }
    showEmptyPicture();
    if (m_scrollTop)
        m_scrollTop->setVisible(state.showScrollTop);
    placeOverlays();
}

// Called after each draw and on a theme change. Files in the list give an empty path, which hides
// the label. An unchanged path returns early, so the picture isn't loaded and scaled again with
// every state.
void FileListPage::showEmptyPicture()
{
    const QString path = m_state && m_state->files.empty() ? emptyListPicture(*m_state) : QString();
    if (!m_empty || path == m_emptyPath)
        return;
    m_emptyPath = path;
    m_empty->setVisible(!m_emptyPath.isEmpty());
    if (!m_emptyPath.isEmpty())
        m_empty->setPixmap(QPixmap(m_emptyPath).scaled(kEmptyPictureSize, kEmptyPictureSize, Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
}

// Keeps the order of the full list and returns copies, so the result stays valid after the
// snapshot is replaced.
std::vector<FileViewModel> FileListPage::matchTabFiles() const
{
    std::vector<FileViewModel> shown;
    for (const auto &file : m_state->files) {
        if (fitsMatchTab(file, m_state->matchTab))
            shown.push_back(file);
    }
    return shown;
}

// Tests isHidden instead of isVisible, so the answer reflects what the page decided even while the
// page itself isn't on screen.
QString FileListPage::shownEmptyPicture() const
{
    return m_empty && !m_empty->isHidden() ? m_emptyPath : QString();
}

bool FileListPage::showsScrollTop() const
{
    return m_scrollTop && !m_scrollTop->isHidden();
}

// Builds the frame and then the column for the page kind, from top to bottom. draw has to set
// m_state first. Widgets that a kind doesn't use stay null, and the null tests in draw rely on
// that.
void FileListPage::buildBody()
{
    const FileListState &state = *m_state;
    m_builtKind = state.pageType;
    PageHeaderBar::Options header;
    header.title = state.title;
    if (state.optionsIcon) {
        header.actionIcon = AppIcon::mdi(*state.optionsIcon);
        header.showAction = true;
    }
    if (state.actionBarSwatch)
        header.background = ThemeColor(*state.actionBarSwatch);
    TradeTypeChip *tradeChip = nullptr;
    // The trade chip goes in as the header's action element, so it needs the options icon too:
    // without one the header shows no action at all.
    if (state.pageType == FileListPageType::filtered && state.optionsIcon) {
        tradeChip = new TradeTypeChip;
        tradeChip->setTrade(state.tradeType);
        header.actionElement = tradeChip;
    }
    // The search list was opened from the filter page: back leaves both.
    header.backClosesRoute = state.pageType != FileListPageType::search;
    m_frame = new PageFrame({header, m_content, {}});
    m_tradeChip = tradeChip;
    connect(m_frame->headerBar(), &PageHeaderBar::actionTapped, this, &FileListPage::runOptionsAction);
    if (state.pageType == FileListPageType::search) {
        // The first leave may already delete this page, so the guard is tested before the
        // navigator is looked up. The second leave acts on the page that is current by then, which
        // is the one this list was opened from.
        connect(m_frame->headerBar(), &PageHeaderBar::backTapped, this, [this] {
            QPointer<QWidget> self(this);
            leaveRoute(this);
            if (auto *navigator = self ? RouteNavigator::of(self) : nullptr)
                leaveRoute(navigator->currentPage());
        });
    }
    PageScaffold::Options scaffold;
    scaffold.body = m_frame;
    if (state.pageType == FileListPageType::dravonel && state.actionBarSwatch) {
        scaffold.statusColor = ThemeColor(*state.actionBarSwatch);
        scaffold.lightStatusIcons = true;
    }
    layout()->addWidget(new PageScaffold(scaffold));

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const FileListPageType kind = state.pageType;
    // An unknown kind gets an empty column and no m_body, so code that runs for this kind must not
    // assume there is a grid.
    if (kind == FileListPageType::unknown) {
        column->addStretch();
    } else {
        if (kind == FileListPageType::dravonel) {
            // The selection bar is created here but placed by the header. The page keeps a pointer
            // to it so that draw can pass it the state directly.
            m_header = new FileListHeader(m_bloc);
            m_selectionBar = new FileSelectionBar(m_actions);
            m_header->setSelectionBar(m_selectionBar);
            column->addWidget(m_header);
        } else if (kind == FileListPageType::match) {
            // Starts with empty options; the draw call that triggered this build fills in labels,
            // counts and width right afterwards.
            m_matchTabs = new SegmentedTabBar({});
            connect(m_matchTabs, &SegmentedTabBar::changed, this, [this](int index) {
                m_bloc->add(MatchTabSelected{index});
            });
            column->addWidget(m_matchTabs);
        } else if (kind == FileListPageType::search) {
            // The chips sit in a 50 high scroll area, so a long list of criteria scrolls sideways
            // instead of widening the page. The layout created below must be a QHBoxLayout, as
            // drawChips casts to it.
            m_chipStrip = new QWidget;
            auto *strip = new QScrollArea;
            strip->setFixedHeight(50);
            strip->setFrameShape(QFrame::NoFrame);
            strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            strip->setWidgetResizable(true);
            strip->setWidget(m_chipStrip);
            strip->setLayoutDirection(Qt::RightToLeft);
            new QHBoxLayout(m_chipStrip);
            column->addWidget(strip);
        } else {
            // The remaining kinds (filtered, rent due and channel) share the property-type tabs.
            m_tabs = new PropertyTypeTabBar;
            connect(m_tabs, &PropertyTypeTabBar::tabSelected, this, [this](const PropertyTypeTab &tab) {
                m_bloc->add(PropertyTypeTabSelected{tab});
            });
            column->addWidget(m_tabs);
        }
        m_body = new FileListBody;
        // From here on the width reported to the bloc is that of the list body instead of the
        // whole page.
        m_width->view = m_body;
        FileTableView *grid = m_body->grid();
        FileService *files = m_files.get();
        // The grid asks for match counts through this callback. The service is owned by the page
        // and captured as a plain pointer.
        grid->setCounter([files](File &file) { files->matchCount(file); });
        connect(grid, &FileTableView::itemTapped, this, &FileListPage::tapItem);
        connect(grid, &FileTableView::notesTapped, this, &FileListPage::openNotesOf);
        connect(grid, &FileTableView::menuRequested, this, [this](int index, QPoint) { openMenu(index); });
        connect(grid, &FileTableView::scrollTopToggled, this, [this](bool shown) {
            m_bloc->add(ScrollTopButtonToggled{shown});
        });
        connect(grid, &FileTableView::nextPageRequested, this, [this] { m_bloc->add(NextPageRequested{}); });
        connect(grid, &FileTableView::scrollSaved, this, [this](double offset) {
            // Only a list belonging to a binder remembers its place; a missing id counts as 0 and
            // is skipped. Each offset replaces the one before, so 120, 480 and 900 arriving before
            // the timer fires lead to a single write of 900.
            const qint64 binder = m_state->binderId.value_or(0);
            if (binder <= 0)
                return;
            // A store write waits for the disk: kept for when the scrolling rests (or the
            // page closes), not made on every few wheel steps.
            m_unsavedScroll = std::pair{binder, offset};
            m_scrollSave->start();
        });
        column->addWidget(m_body, 1);
        // These rows are added after the body, which has the stretch, so they sit below the list
        // at their own height.
        if (kind == FileListPageType::search)
            buildSearchRows();
        if (kind == FileListPageType::channel)
            buildChannelBar();
    }
    m_empty = new QLabel(m_content);
    m_empty->setAlignment(Qt::AlignCenter);
    // The label covers the whole content area, so without this it would swallow clicks and wheel
    // steps meant for the list beneath.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_empty->hide();
    // The picture has a night twin: a change of appearance swaps it.
    followTheme(m_empty, [this] { showEmptyPicture(); });
    AppIconButton::Options up;
    up.radius = 20;
    up.icon = AppIcon::mdi(u"chevronUp"_s);
    up.iconSize = 25;
    up.iconColor = ThemeColor(Qt::white);
    up.background = ThemeColor(QColor(0x0d, 0x47, 0xa1));
    up.elevation = 4;
    // Like the empty picture, the button floats over the list outside the layout; placeOverlays
    // gives it its position and draw decides whether it shows.
    m_scrollTop = new AppIconButton(up, m_content);
    m_scrollTop->hide();
    connect(m_scrollTop, &TapArea::tapped, this, [this] { m_bloc->add(ScrollToTopRequested{}); });
    m_content->installEventFilter(this);
}

void FileListPage::buildSearchRows()
{
    auto *row = new QWidget;
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    // Equal stretch gives the buttons the same width: on a row of 400 each of the four gets 100.
    const auto add = [&](const QString &label, const QString &icon, const MaterialSwatch &swatch,
                         std::function<void()> tap) {
        auto *action = new ColouredAction(label, icon, swatch.shade(600));
        connect(action, &TapArea::tapped, this, std::move(tap));
        buttons->addWidget(action, 1);
    };
    add(u"لغو فیلترها"_s, u"close"_s, MaterialSwatch::red, [this] { m_bloc->add(FiltersCleared{}); });
    // The opener's callback is an optional holding a function, so both layers are tested.
    // Exchanging it with nullopt before the call means the criteria are handed back at most once.
    // The page leaves even when there is nobody to answer.
    add(u"تغییر فیلترها"_s, u"filter"_s, MaterialSwatch::blue, [this] {
        // The filter page that opened this list takes its criteria back for editing.
        if (m_opener && *m_opener) {
            boost::json::array list = FilterCriterion::listToJson(m_state->filters);
            std::exchange(m_opener, std::nullopt).value()(QVariant(jsonText(list)));
        }
        leaveRoute(this);
    });
    add(u"مرتب سازی"_s, u"sort"_s, MaterialSwatch::deepPurple, [this] {
        // The dialog may answer after the page has closed, so its callback holds a guarded pointer
        // to the bloc instead of the page.
        QPointer<FileListBloc> bloc = m_bloc;
        auto *dialog = new SortDialog(*m_state, [bloc](const QString &field, const QString &order) {
            if (bloc)
                bloc->add(SortChanged{field, order});
        });
        dialog->show(this);
    });
    add(u"تغییر حالت نمایش"_s, u"listBox"_s, MaterialSwatch::teal, [this] { m_bloc->add(CardLayoutToggled{}); });
    static_cast<QVBoxLayout *>(m_content->layout())->addWidget(row);
}

void FileListPage::buildChannelBar()
{
    m_channelBar = new QWidget;
    m_channelBar->setObjectName(u"channelBar"_s);
    m_channelBar->setLayoutDirection(Qt::RightToLeft);
    m_channelBar->setAutoFillBackground(true);
    // The header's colour differs by day and by night: a change of appearance paints it again.
    followTheme(m_channelBar, [this] {
        QPalette palette = m_channelBar->palette();
        // A swatch in the state wins; otherwise the header colour of the current appearance is
        // used. The palette route works because the bar fills its own background.
        palette.setColor(QPalette::Window, m_state->actionBarSwatch.value_or(AppPalette::header()));
        m_channelBar->setPalette(palette);
    });
    auto *row = new QHBoxLayout(m_channelBar);
    row->setContentsMargins(15, 10, 15, 10);
    row->setSpacing(8);
    // A fixed slot holds the picture's place, so showChannel can delete and recreate the picture
    // without disturbing the row.
    m_channelPictureSlot = new QWidget;
    m_channelPictureSlot->setFixedSize(kChannelPicture, kChannelPicture);
    row->addWidget(m_channelPictureSlot);
    m_channelTitle = new QLabel;
    m_channelTitle->setObjectName(u"channelTitle"_s);
    m_channelTitle->setFont(appFont(16));
    m_channelTitle->setStyleSheet(u"color: white;"_s);
    row->addWidget(m_channelTitle);
    row->addStretch();
    // Missing access rights count as not being a manager. The choice is made when the bar is
    // built, so a later change of rights doesn't add or remove the buttons.
    if (m_state->accessRights && m_state->accessRights->isManager()) {
        const auto button = [&](const QString &icon) {
            AppIconButton::Options options;
            options.radius = 18;
            options.icon = AppIcon::mdi(icon);
            options.iconSize = 25;
            options.iconColor = ThemeColor(Qt::white);
            options.background = ThemeColor(QColor(Qt::transparent));
            auto *b = new AppIconButton(options);
            b->setObjectName(icon);
            row->addWidget(b);
            return b;
        };
        connect(button(u"cog"_s), &TapArea::tapped, this, [this] { pushRoute(this, u"channel_settings"_s); });
        connect(button(u"pencil"_s), &TapArea::tapped, this, [this] {
            QPointer self(this);
            // A deleted channel has no list: it goes, and so does the desktop tab it fills.
            PendingRouteResult left = [self](const QVariant &result) {
                // Only a boolean true closes the list. Any other answer from the channel page,
                // including none, leaves it open.
                if (self && result.typeId() == QMetaType::Bool && result.toBool())
                    closeScreen(self);
            };
            pushRouteForResult(this, u"channel"_s, {}, std::move(left));
        });
    }
    static_cast<QVBoxLayout *>(m_content->layout())->addWidget(m_channelBar);
    // Using the bar as the connection's context ends the connection when the bar is destroyed. The
    // signal reports changes only, so the first fill is the direct call below.
    if (auto *session = DependencyScope::find<SessionManager>(this))
        connect(session, &SessionManager::agentChannelChanged, m_channelBar, [this] { showChannel(); });
    showChannel();
}

// Without a session or channel, both texts are empty: the title is cleared and the picture is left
// with an empty address and its placeholder path.
void FileListPage::showChannel()
{
    QString image;
    QString title;
    if (auto *session = DependencyScope::find<SessionManager>(this); session && session->agentChannel()) {
        const auto &channel = *session->agentChannel();
        image = jsonStringIfText(channel, "image").value_or(QString());
        title = jsonStringIfText(channel, "title").value_or(QString());
    }
    m_channelTitle->setText(title);
    // The title is updated each time, but an unchanged picture address keeps the existing widget,
    // so the image isn't loaded again.
    if (m_channelPicture && m_channelPicture->options().url == image)
        return;
    delete m_channelPicture;
    AppImage::Options picture;
    picture.url = image;
    picture.width = kChannelPicture;
    picture.height = kChannelPicture;
    picture.shape = AppImage::Shape::circle;
    picture.placeholderPath = AppGlobals::assetsDirectory() + u"/image/general/img_channel.png"_s;
    picture.border = AppImage::Border{Qt::white, 1};
    m_channelPicture = new AppImage(picture, m_channelPictureSlot);
    m_channelPicture->setGeometry(0, 0, kChannelPicture, kChannelPicture);
    // A child added to a parent that is already visible stays hidden until shown, which is the
    // case when the channel changes on an open page.
    m_channelPicture->show();
}

void FileListPage::drawChips()
{
    m_chipEntries = criterionChips(*m_state);
    auto *row = static_cast<QHBoxLayout *>(m_chipStrip->layout());
    // The strip is emptied and rebuilt on each draw. takeAt hands over the layout item but not the
    // widget, so each is released separately. The widget goes through deleteLater because this may
    // run while one of its own taps is still being handled.
    while (auto *entry = row->takeAt(0)) {
        if (auto *widget = entry->widget())
            widget->deleteLater();
        delete entry;
    }
    row->setContentsMargins(5, 5, 5, 5);
    for (const auto &chip : m_chipEntries) {
        // The chip carries its own filter index, so removal doesn't depend on where the chip
        // stands in the strip.
        const int index = chip.filterIndex;
        row->addWidget(new CriterionChipView(chip, [this, index] { m_bloc->add(FilterRemoved{index}); }));
    }
    // The loop above also took out the old stretch, so it has to be added again to keep the chips
    // packed at the leading edge.
    row->addStretch();
}

// Positions the two widgets that no layout manages. It is harmless before the body exists, because
// each is tested for null.
void FileListPage::placeOverlays()
{
    if (!m_content)
        return;
    if (m_empty)
        m_empty->setGeometry(m_content->rect());
    if (m_scrollTop) {
        // With a content area of 400 by 600 and a size hint of 40 by 40, the button lands at x
        // 345, y 545.
        const QSize size = m_scrollTop->sizeHint();
        // 15 from the right and from the bottom edge of the body.
        m_scrollTop->setGeometry(m_content->width() - 15 - size.width(), m_content->height() - 15 - size.height(),
                                 size.width(), size.height());
        // Keeps the button above the list and the empty picture, so it can be seen and tapped.
        m_scrollTop->raise();
    }
}

// Adjusts the match tabs without a full draw: the current options are copied, only the width is
// changed, and an unchanged width is skipped. A page 240 wide still gives tabs of 300.
void FileListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The match-status tabs are as wide as the page.
    if (m_matchTabs && m_matchTabs->options().width != std::max(300, width())) {
        SegmentedTabBar::Options options = m_matchTabs->options();
        options.width = std::max(300, width());
        m_matchTabs->setOptions(std::move(options));
    }
    // Deferred to the next turn of the event loop because the layouts may not have resized
    // m_content yet; placing the overlays now could use its old size.
    QTimer::singleShot(0, this, &FileListPage::placeOverlays);
}

// ---- options

void FileListPage::runOptionsAction()
{
    // Works on the drawn snapshot, so the action matches what the header currently shows.
    const FileListState &state = *m_state;
    switch (state.pageType) {
    case FileListPageType::dravonel:
        m_bloc->add(LabelBarToggled{!state.labelBarOpen});
        break;
    case FileListPageType::match: {
        // The criteria and the file travel as route arguments; an id of 0 stands for no file being
        // matched.
        boost::json::object args{{"filters", FilterCriterion::listToJson(state.filters)},
                                 {"file_id", state.matchFile ? state.matchFile->file().id : 0}};
        QPointer<FileListBloc> bloc = m_bloc;
        // Three kinds of answer are told apart: a boolean false sends the event with no criteria
        // and its flag set, a text is parsed as a criteria list, and anything else, a boolean true
        // included, changes nothing.
        PendingRouteResult changed = [bloc](const QVariant &result) {
            if (bloc && result.typeId() == QMetaType::Bool && !result.toBool()) {
                bloc->add(MatchFiltersChanged{std::nullopt, true});
            } else if (bloc && result.typeId() == QMetaType::QString) {
                // The filter page hands its criteria back as their JSON list.
                try {
                    // Malformed text makes parse throw, which is caught below, and valid JSON that
                    // isn't an array is ignored. Either way the current criteria stay in force.
                    const auto parsed = boost::json::parse(result.toString().toStdString());
                    if (parsed.is_array())
                        bloc->add(MatchFiltersChanged{FilterCriterion::listFromJson(parsed.as_array()), false});
                } catch (const std::exception &) {
                    // Not a list of criteria: nothing changes.
                }
            }
        };
        pushRouteForResult(this, u"match_filter"_s, queryArguments(args), std::move(changed));
        break;
    }
    case FileListPageType::filtered:
    case FileListPageType::rentDue:
    case FileListPageType::channel:
        openTradeChooser();
        break;
    case FileListPageType::search:
    case FileListPageType::unknown:
        break;
    }
}

void FileListPage::openTradeChooser()
{
    // A rent-due list uses the same choices as a filtered one; only a channel has its own. The
    // store is read for titles just in the non-channel case.
    const FileListPageType kind = m_state->pageType == FileListPageType::channel ? FileListPageType::channel
                                                                                  : FileListPageType::filtered;
    const QStringList entries = tradeChooserEntries(kind, kind == FileListPageType::channel
                                                              ? QStringList()
                                                              : tradeTitlesOf(m_services->hub));
    auto dialog = std::make_shared<SearchableListDialog>();
    dialog->title = u"نوع معامله"_s;
    for (const QString &entry : entries)
        dialog->entries.append(ListDialogItem{entry});
    QPointer<FileListBloc> bloc = m_bloc;
    // kind is captured so that the chosen position is translated with the same rules that built
    // the entries. A negative position means nothing was chosen.
    dialog->onSelect = [bloc, kind](int entry) {
        if (bloc && entry >= 0)
            bloc->add(TradeTypeSelected{tradeOfChoice(kind, entry)});
    };
    SearchableListDialog::show(dialog, this);
}

// ---- items

QWidget *FileListPage::itemStandIn(int index)
{
    // The popup measures and redraws the item from a widget at its place; the grid's
    // items are drawn, so a transparent stand-in covers the item while the popup is open.
    delete m_standIn;
    FileTableView *grid = m_body->grid();
    const FileListItem *item = grid->itemAt(index);
    if (!item)
        return nullptr;
    class StandIn : public QWidget {
    public:
        StandIn(const FileListItem *item, QWidget *parent) : QWidget(parent), m_item(item) {}
        // The grid may drop its items while the popup is open; the guarded pointer then turns null
        // and nothing is painted.
        QPointer<const FileListItem> m_item;

    protected:
        void paintEvent(QPaintEvent *) override
        {
            if (!m_item)
                return;
            QPainter painter(this);
            m_item->paint(painter, QRectF(rect()));
        }
    };
    auto *standIn = new StandIn(item, grid->viewport());
    standIn->setAttribute(Qt::WA_TransparentForMouseEvents);
    standIn->setGeometry(grid->itemRect(index).toRect());
    standIn->setAccessibleName(item->accessibleText());
    standIn->show();
    m_standIn = standIn;
    return standIn;
}

// What a tap means depends on the state: it opens the match menu, toggles the selection or opens
// the file. The first and last check the index themselves, so only the selection branch does it
// here.
void FileListPage::tapItem(int index)
{
    switch (tapOf(*m_state)) {
    case ItemTap::matchMenu: showMatchMenu(index); break;
    case ItemTap::toggleSelection: {
        const auto &items = m_body->grid()->items();
        if (index < 0 || size_t(index) >= items.size())
            return;
        const FileViewModel &file = items[size_t(index)];
        // The event carries the wanted selection, the opposite of the present one, along with the
        // index. A file without a server id is passed with an empty one.
        m_bloc->add(FileSelectionToggled{index, file.file().serverId.value_or(QString()), !file.isSelected()});
        break;
    }
    case ItemTap::openFile: openFile(index); break;
    }
}

void FileListPage::openFile(int index)
{
    const auto &items = m_body->grid()->items();
    if (index < 0 || size_t(index) >= items.size())
        return;
    // A copy, because the items can be replaced when the list is redrawn while this file is still
    // in use.
    const FileViewModel file = items[size_t(index)];
    const FileListQuery query = detailsQueryFor(*m_state, file);
    // In chat mode the details page is just pushed: no result is awaited, so the file isn't
    // reloaded on return and the desktop tab isn't updated.
    if (m_state->status == FileListStatus::chatMode) {
        pushRoute(this, u"file_details"_s, paramsArguments(query.toJson()));
        return;
    }
    // The list's kind on the debug console, for following a support case.
    qDebug().noquote() << "*********** " << enumText(m_state->pageType);
    if (AppGlobals::multiWindowMode() && m_state->pageType == FileListPageType::dravonel) {
        QPointer self(this);
        const QString code = QString::number(file.file().autoCode);
        const QString label = QString::number(file.file().label);
        // Runs after this method has returned, hence after the push below, so that the navigator's
        // location can be that of the details page. The code and label are copied beforehand, and
        // both the page and its tab are looked up again at that point.
        QTimer::singleShot(0, this, [self, code, label] {
            DesktopTab *tab = self ? DesktopTabScope::tabOf(self) : nullptr;
            auto *tabs = self ? DependencyScope::find<DesktopTabsController>(self) : nullptr;
            if (!tab || !tabs)
                return;
            const auto *navigator = RouteNavigator::of(self);
            tabs->updateTab(tab->id(), code, label, u"file"_s, navigator ? navigator->location() : QString());
        });
    }
    // The pending result has to be set right before the push, since the new page takes it while
    // being constructed, as this page does in its own constructor.
    QPointer<FileListBloc> bloc = m_bloc;
    // The details page hands back the request that took its file out of the list.
    pendingRouteResult() = routeResultOf<FileAction>([bloc](const FileAction &removal) {
        if (bloc)
            bloc->add(BinCountRefreshRequested{removal.fileId});
    });
    const QString serverId = file.file().serverId.value_or(QString());
    // A result without a value isn't a text either, so it too causes a reload. The id is copied
    // because the file itself is gone by then.
    pushRoute(this, u"file_details"_s, paramsArguments(query.toJson()), [bloc, serverId](const QVariant &result) {
        // The holder reads the file again unless the details page answered with a text.
        if (bloc && result.typeId() != QMetaType::QString)
            bloc->add(ReloadFileEvent{serverId});
    });
}

void FileListPage::showMatchMenu(int index)
{
    const auto &items = m_body->grid()->items();
    if (index < 0 || size_t(index) >= items.size())
        return;
    QWidget *standIn = itemStandIn(index);
    if (!standIn)
        return;
    // The choice comes later, possibly after the list has been redrawn, so the callback owns a
    // copy of the file. openFile checks the index again when it is called from there.
    const FileViewModel file = items[size_t(index)];
    QPointer self(this);
    m_popup->open(standIn, matchStatusEntries(), -1, [self, file, index](const QString &key) {
        if (!self)
            return;
        onMatchStatusChosen(key, file, self->m_actions, [self, index] {
            if (self)
                self->openFile(index);
        });
    });
}

// No bounds check is needed here: itemStandIn returns null when the grid has no such item, and the
// menu stays closed.
void FileListPage::openMenu(int index)
{
    QWidget *standIn = itemStandIn(index);
    if (!standIn)
        return;
    openFileMenu(*m_popup, standIn, *m_state, index, m_actions);
}

void FileListPage::openNotesOf(int index)
{
    const auto &items = m_body->grid()->items();
    if (index < 0 || size_t(index) >= items.size())
        return;
    const FileViewModel file = items[size_t(index)];
    QPointer<FileListBloc> bloc = m_bloc;
    const QString serverId = file.file().serverId.value_or(QString());
    // The callback holds the bloc and the server id but not the page, so it stays valid if the
    // page closes while the notes are open. The reload brings changed notes into the list.
    openNotes(m_body, file, m_actions, [bloc, serverId] {
        if (bloc)
            bloc->add(ReloadFileEvent{serverId});
    });
}

// Entry point for the router: the route's value becomes the argument text that the page passes to
// its bloc in the load request. The page belongs to the given parent.
QWidget *buildFileListPage(const RouteRequest &request, QWidget *parent)
{
    return new FileListPage(routeText(request.value), parent);
}

} // namespace dv
