/*
 * Builds the activity report page and keeps it in step with ActivityReportBloc. Taps go to the
 * bloc as events, and its states come back through draw, which either opens the quick list or a
 * date picker, or rewrites the title, the texts and the table. What is chosen in a dialog returns
 * to the bloc as another event, so the widgets change only when a new state arrives. The
 * constructor makes the widgets first, then the bloc, then the connections, and only then asks for
 * the report, because draw writes into those widgets. Tapping a total also pushes the file list
 * route.
 */
#include "agency/ActivityReportPage.h"

#include "agency/AgencyColumn.h"
#include "common/controls/CardBox.h"
#include "common/controls/TapArea.h"
#include "common/dialogs/ListDialogs.h"
#include "common/frames/PageFrame.h"
#include "common/icons/IconView.h"
#include "common/pickers/DatePickerSheet.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// A tappable box with a thin rounded border.
class BorderedTap : public TapArea {
public:
    explicit BorderedTap(QWidget *parent) : TapArea(parent) { setCursor(Qt::PointingHandCursor); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppPalette::hint(), 1));
        painter.setBrush(AppPalette::card());
        // A pen 1 wide is centred on its path, so the path is inset by half a pixel to keep the
        // whole stroke inside the widget. In a box 100 wide the path runs from 0.5 to 99.5 and the
        // stroke covers 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};


// One 40-high row of the table: three equal cells split by thin vertical lines.
class ReportTableRow : public QWidget {
public:
    // Equal stretch with no margins or spacing gives each cell the same share of the width.
    // paintEvent relies on this, since it works out the dividing lines from the width alone and
    // assumes three cells.
    ReportTableRow(const QStringList &cells, bool header, QWidget *parent) : QWidget(parent), m_cells(cells)
    {
        setFixedHeight(ActivityReportPage::kRowHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const QString &cell : cells) {
            row->addWidget(new AppText(cell, {.color = header ? ThemeColor(PaletteSlot::accentText) : ThemeColor(PaletteSlot::text),
                                              .size = 15, .bold = header, .align = Qt::AlignCenter, .maxLines = 1},
                                       this),
                           1);
        }
    }
    const QStringList &cells() const { return m_cells; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QPen(AppPalette::divider(), 1));
        // In a row 300 wide and 40 high the lines stand at x = 100 and x = 200 and run from y = 6
        // to y = 34, clear of the horizontal lines between rows.
        const double third = width() / 3.0;
        for (int i = 1; i < 3; ++i)
            painter.drawLine(QPointF(third * i, 6), QPointF(third * i, height() - 6));
    }

private:
    // The texts as given, kept so that tableRows can read a row back without searching its labels.
    QStringList m_cells;
};

// A plain QWidget and not a ReportTableRow, which is how tableRows tells a separator from a row.
QWidget *fullLine(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    fillBackground(line, PaletteSlot::divider);
    return line;
}

AppText *cardHeading(QStringView text, QWidget *parent)
{
    return new AppText(text.toString(), {.color = PaletteSlot::accentText, .size = 17, .bold = true}, parent);
}

// A read-only date field: its label above, the date in a bordered box below.
QWidget *dateField(QStringView label, TapArea *&field, AppText *&text, QWidget *parent)
{
    auto *host = new QWidget(parent);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new AppText(label.toString(), {.color = PaletteSlot::textSecondary, .size = 14}, host));
    // The box and its text are handed back through the reference parameters, since the page
    // connects to the one and writes the date into the other. Both belong to host.
    field = new BorderedTap(host);
    field->setFixedHeight(44);
    auto *inner = new QHBoxLayout(field);
    inner->setContentsMargins(10, 0, 10, 0);
    text = new AppText(QString(), {.size = 16, .align = Qt::AlignCenter}, field);
    // Mouse events pass through the text to the box, so a tap on the date itself counts as a tap
    // on the field.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    inner->addWidget(text);
    column->addWidget(field);
    return host;
}

// A total: its label and its number in bold.
TapArea *totalTile(QStringView label, AppText *&number, QWidget *parent)
{
    auto *tile = new BorderedTap(parent);
    tile->setMinimumHeight(80);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 8, 10, 8);
    auto *title = new AppText(label.toString(), {.color = PaletteSlot::textSecondary, .size = 15, .align = Qt::AlignCenter}, tile);
    // Handed back by reference for draw to fill; it reads 0 until the first state with the normal
    // status.
    number = new AppText(u"0"_s, {.color = PaletteSlot::accent, .size = 24, .bold = true, .align = Qt::AlignCenter}, tile);
    for (AppText *text : {title, number}) {
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(text);
    }
    return tile;
}

} // namespace

ActivityReportPage::ActivityReportPage(ApiSession &session, LocalStore &hub, const QString &query, ActivityReportBloc::Clock clock,
                                       QWidget *parent)
    : QWidget(parent)
{
    auto *column = new AgencyColumn;

    auto *dates = new CardBox(column);
    auto *datesColumn = new QVBoxLayout(dates);
    datesColumn->setContentsMargins(12, 12, 12, 12);
    datesColumn->setSpacing(10);
    auto *dateHead = new QHBoxLayout;
    dateHead->addWidget(cardHeading(kDateHeading, dates), 1);
    m_quick = new BorderedTap(dates);
    m_quick->setObjectName(u"report_quick"_s);
    m_quick->setFixedHeight(36);
    auto *quickRow = new QHBoxLayout(m_quick);
    quickRow->setContentsMargins(10, 0, 6, 0);
    quickRow->setSpacing(4);
    m_quickText = new AppText(kQuickTitle.toString(), {.size = 15}, m_quick);
    auto *chevron = new IconView(AppIcon::mdi(u"chevronDown"_s), 20, PaletteSlot::accent, m_quick);
    // The casts give both entries one common type, which a braced list in a range-based for needs.
    for (QWidget *part : {static_cast<QWidget *>(m_quickText), static_cast<QWidget *>(chevron)}) {
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        quickRow->addWidget(part);
    }
    dateHead->addWidget(m_quick);
    datesColumn->addLayout(dateHead);
    auto *dateRow = new QHBoxLayout;
    dateRow->setSpacing(12);
    // dateField also sets m_startField and m_startText here, and the matching pair for the end on
    // the next call; the connections further down need them set.
    dateRow->addWidget(dateField(kStartLabel, m_startField, m_startText, dates), 1);
    dateRow->addWidget(dateField(kEndLabel, m_endField, m_endText, dates), 1);
    datesColumn->addLayout(dateRow);
    column->column()->addWidget(dates);

    auto *totals = new CardBox(column);
    auto *totalsColumn = new QVBoxLayout(totals);
    totalsColumn->setContentsMargins(12, 12, 12, 12);
    totalsColumn->setSpacing(10);
    totalsColumn->addWidget(cardHeading(kTotalsHeading, totals));
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    m_registered = totalTile(kRegisteredLabel, m_registeredNumber, totals);
    m_archived = totalTile(kArchivedLabel, m_archivedNumber, totals);
    tiles->addWidget(m_registered, 1);
    tiles->addWidget(m_archived, 1);
    totalsColumn->addLayout(tiles);
    column->column()->addWidget(totals);

    m_table = new CardBox(column);
    auto *tableColumn = new QVBoxLayout(m_table);
    tableColumn->setContentsMargins(12, 12, 12, 12);
    tableColumn->setSpacing(8);
    m_tableHeading = cardHeading(kRegisteredTableHeading, m_table);
    tableColumn->addWidget(m_tableHeading);
    // The rows get a widget and layout of their own, so draw can empty that layout completely
    // without touching the heading above it.
    auto *rows = new QWidget(m_table);
    m_tableRows = new QVBoxLayout(rows);
    m_tableRows->setContentsMargins(0, 0, 0, 0);
    m_tableRows->setSpacing(0);
    tableColumn->addWidget(rows);
    column->column()->addWidget(m_table);
    // Takes up the spare height on a tall page, so the cards keep together at the top.
    column->column()->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The column follows the viewport's width, so the page scrolls vertically only and the
    // horizontal bar can stay off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    column->setAutoFillBackground(false);
    scroll->setWidget(column);

    PageFrame::Options frame;
    frame.header.title = ActivityReportBloc::kTitle.toString();
    frame.header.titleIcon = AppIcon::mdi(u"fileChart"_s);
    frame.body = scroll;
    m_frame = new PageFrame(std::move(frame));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    fillBackground(this, PaletteSlot::background);

    // A child of the page, so it is destroyed with it. It keeps references to session and hub,
    // which must therefore outlive the page.
    m_bloc = new ActivityReportBloc(session, hub, std::move(clock), this);
    connect(m_quick, &TapArea::tapped, this, [this] { m_bloc->add(QuickRangeRequested{}); });
    connect(m_startField, &TapArea::tapped, this, [this] { m_bloc->add(StartDateRequested{}); });
    connect(m_endField, &TapArea::tapped, this, [this] { m_bloc->add(EndDateRequested{}); });
    connect(m_registered, &TapArea::tapped, this, [this] { openTotal(0); });
    connect(m_archived, &TapArea::tapped, this, [this] { openTotal(1); });
    // Connected before ReportRequested is added, so that no state published in answer to it is
    // missed.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    m_bloc->add(ReportRequested{query});
}

// Read from the header itself, so it is kTitle until a normal state puts the user's name in.
QString ActivityReportPage::title() const
{
    return m_frame->headerBar()->titleText()->text();
}

QString ActivityReportPage::quickButtonText() const { return m_quickText->text(); }
QString ActivityReportPage::startText() const { return m_startText->text(); }
QString ActivityReportPage::endText() const { return m_endText->text(); }
QString ActivityReportPage::registeredText() const { return m_registeredNumber->text(); }
QString ActivityReportPage::archivedText() const { return m_archivedNumber->text(); }
QString ActivityReportPage::tableHeading() const { return m_tableHeading->text(); }

// Walks the layout that draw filled, skipping separators and dropping the first ReportTableRow,
// which is the header. For two property types the layout holds header, line, row, line, row, and
// two lists come back. Before the first normal state the layout is empty and so is the result.
QList<QStringList> ActivityReportPage::tableRows() const
{
    QList<QStringList> out;
    bool header = true;
    for (int i = 0; i < m_tableRows->count(); ++i) {
        auto *row = dynamic_cast<ReportTableRow *>(m_tableRows->itemAt(i)->widget());
        if (!row)
            continue;
        if (header) {
            header = false;
            continue;
        }
        out.append(row->cells());
    }
    return out;
}

void ActivityReportPage::draw(const ActivityReportState &state)
{
    // The quick, start and end statuses are orders to open a dialog, and open draws nothing. All
    // four return early, so the texts and the table keep what the last normal state put there.
    switch (state.status) {
    case ReportStatus::quick: openQuickList(); return;
    case ReportStatus::start: openPicker(true); return;
    case ReportStatus::end: openPicker(false); return;
    case ReportStatus::open: return;
    case ReportStatus::normal: break;
    }
    m_frame->headerBar()->titleText()->setText(ActivityReportBloc::titleOf(state.user));
    m_quickText->setText(ActivityReportBloc::quickRangeLabel(state.quickRange));
    m_startText->setText(formatJalaliDate(state.start));
    m_endText->setText(formatJalaliDate(state.end));
    m_registeredNumber->setText(groupThousands({}, qint64(state.registeredTotal)));
    m_archivedNumber->setText(groupThousands({}, qint64(state.archivedTotal)));
    // A kind other than 1 gets the heading for registered files.
    m_tableHeading->setText(state.reportKind == 1 ? kArchivedTableHeading.toString() : kRegisteredTableHeading.toString());
    // The table is rebuilt from nothing each time. takeAt hands over the layout item but leaves
    // its widget alive under its parent, so both are deleted; it returns null once the layout is
    // empty, which ends the loop.
    while (QLayoutItem *item = m_tableRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The header's order of title, listings and requests must match the cells built for each row
    // below.
    m_tableRows->addWidget(new ReportTableRow({u"نوع ملک"_s, u"فایل های ملکی"_s, u"فایل های متقاضی"_s}, true, m_table));
    m_tableRows->addWidget(fullLine(m_table));
    for (std::size_t i = 0; i < state.rows.size(); ++i) {
        const ActivityReportRow &row = state.rows[i];
        m_tableRows->addWidget(new ReportTableRow(
            {row.title, groupThousands({}, qint64(row.listings)), groupThousands({}, qint64(row.requests))}, false,
            m_table));
        // Lines go between rows and not after the last one: three rows get two lines, besides the
        // one under the header.
        if (i + 1 < state.rows.size())
            m_tableRows->addWidget(fullLine(m_table));
    }
}

// Makes a new dialog each time. The entries are added in the order of quickRangeLabels, so the
// position of an entry is also the index of its quick range.
void ActivityReportPage::openQuickList()
{
    m_quickList = std::make_shared<SearchableListDialog>();
    m_quickList->title = kQuickTitle.toString();
    m_quickList->icon = HeaderIcon{AppIcon::mdi(u"calendarMonth"_s)};
    for (const QString &label : ActivityReportBloc::quickRangeLabels()) {
        ListDialogItem item;
        item.title = label;
        m_quickList->entries.append(item);
    }
    // The dialog is shared and its callback may outlive the page, and the bloc with it. The
    // QPointer is then null and the choice is dropped.
    const QPointer<ActivityReportBloc> bloc = m_bloc;
    m_quickList->onSelect = [bloc](int index) {
        if (bloc)
            bloc->add(QuickRangeChosen{index});
    };
    SearchableListDialog::show(m_quickList, this);
}

// start decides both which end of the range the picker is preset to and which event its choice
// becomes.
void ActivityReportPage::openPicker(bool start)
{
    const ActivityReportState &state = m_bloc->state();
    const qint64 preset = start ? state.start : state.end;
    DatePickerSheetOptions options;
    options.title = kPickerTitle.toString();
    options.mode = PDatePickerMode::day;
    // A date still at 0 is not passed on, so the options keep their own default for the initial
    // value.
    if (preset >= 1)
        options.initialValue = preset;
    m_picker = new DatePickerSheet(options);
    const QPointer<ActivityReportBloc> bloc = m_bloc;
    connect(m_picker, &DatePickerSheet::selected, this, [bloc, start](qint64 millis) {
        if (!bloc)
            return;
        // The picked moment is stretched to the edge of its day before it is sent. Picking the
        // same day in both fields thus gives a range from 00:00:00 to 23:59:59 of that day, not an
        // empty one.
        if (start)
            bloc->add(StartDatePicked{ActivityReportBloc::startOfPickedDay(millis)});
        else
            bloc->add(EndDatePicked{ActivityReportBloc::endOfPickedDay(millis)});
    });
    m_picker->show(this);
}

// Switches the table to the tapped kind and opens the matching file list. The kind is passed to
// fileListArgs directly, so the list does not depend on whether the bloc has already handled the
// event.
void ActivityReportPage::openTotal(int kind)
{
    m_bloc->add(ReportKindChosen{kind});
    pushRoute(this, u"file_list"_s, queryArguments(ActivityReportBloc::fileListArgs(kind, m_bloc->state())));
}

// The session is looked up from parent, so parent must lie within the scope that provides it.
// Without one an empty widget is returned, as the page cannot be built without an API session and
// a store. The empty clock leaves the bloc on the system's time.
QWidget *buildActivityReportPage(const RouteRequest &request, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new ActivityReportPage(session->apiSession(), session->store(), routeText(request.value), {}, parent);
}

} // namespace dv
