/*
 * Shows the history of one file as a column of cards with server HTML. The page starts on its
 * waiting view and adds one load event; the bloc takes the file id out of the route's argument,
 * asks the file service and publishes a new state, which draw() turns into the empty box or the
 * cards. Each card's text makes itself as tall as its content, because the scrolling is done by
 * the area around all cards. Tapped links come back from the text as a signal, and the page opens
 * them.
 */
#include "files/details/FileHistoryPage.h"

#include "common/controls/CardBox.h"
#include "common/controls/Indicators.h"
#include "common/desktop/OpenUrl.h"
#include "common/frames/PageFrame.h"
#include "common/icons/IconView.h"
#include "common/routing/DependencyScope.h"
#include "common/text/AppFont.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "shell/RoutePages.h"
#include "shell/RouteTable.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

#include <boost/json/parse.hpp>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The file id of the argument text; "" when the text or the key is missing or broken.
QString fileIdOf(const QString &argument)
{
    // With an error code passed in, the parser reports broken or empty text here instead of
    // throwing.
    boost::system::error_code error;
    // The view given to the parser borrows these bytes, and its length counts UTF-8 bytes, not the
    // string's UTF-16 units.
    const QByteArray utf8 = argument.toUtf8();
    const boost::json::value root = boost::json::parse(std::string_view(utf8.constData(), size_t(utf8.size())), error);
    if (error || !root.is_object())
        return QString();
    const boost::json::value *id = root.get_object().if_contains("file_id");
    // {"file_id": "a1"} gives "a1"; {"file_id": 5} gives "", as does a missing key, for which the
    // pointer is null.
    return id && id->is_string() ? QString::fromStdString(std::string(id->get_string())) : QString();
}

} // namespace

// ---- FileLogsBloc

FileLogsBloc::FileLogsBloc(FileDetailsServices services, QObject *parent)
    : Bloc(FileLogsState{}, u"file_log_page_"_s, parent)
    , m_files(services.api, services.hub,
              services.tokens ? services.tokens : FileService::signedInUserTokens(services.hub))
{
    on(&FileLogsBloc::onLoad);
}

QCoro::Task<> FileLogsBloc::onLoad(FileLogsLoadEvent event)
{
    // The bloc may be destroyed while the request is pending, so no member may be touched after
    // the wait before this pointer is checked.
    QPointer self(this);
    // A broken argument is not stopped here: the service is then asked with an empty id.
    std::vector<FileLogEntry> entries = co_await m_files.fileLogs(fileIdOf(event.argument));
    if (!self || isClosed())
        co_return;
    FileLogsState next = state();
    // The status becomes normal for an empty answer too; the page tells that case by the empty
    // list.
    next.status = FileLogStatus::normal;
    next.entries = std::move(entries);
    next.loading = false;
    publish(std::move(next));
}

// ---- RestrictedRichText

RestrictedRichText::RestrictedRichText(const QString &html, QWidget *parent) : QTextBrowser(parent)
{
    // Keeps the browser from going to a tapped link itself; anchorClicked is still emitted and is
    // filtered below.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFont(appFont(15));
    // Without a margin the document's height is the height of the text alone, which the size
    // methods hand on unchanged.
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Must be set before restyle(), which builds the document from it, and is kept for later theme
    // changes.
    m_html = html;
    restyle();
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        const QString scheme = url.scheme().toLower();
        // Links of other schemes, such as mailto or file, and relative ones with no scheme end
        // here without a signal.
        if (scheme == u"http" || scheme == u"https")
            Q_EMIT linkOpened(url);
    });
}

// An invalid variant answers every type and name, so the browser's own search for files along its
// paths does not run.
QVariant RestrictedRichText::loadResource(int, const QUrl &) { return QVariant(); }

int RestrictedRichText::heightForWidth(int width) const
{
    // Measures on a copy, because setting a text width on the live document would lay out the
    // shown text anew. Rounding up, 40.2 to 41, keeps the last line from being cut.
    std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setTextWidth(width);
    return int(std::ceil(measure->size().height()));
}

QSize RestrictedRichText::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : 300;
    return QSize(width, heightForWidth(width));
}

// Fixes the height to what the text needs at the new width. The base call comes first so that the
// viewport already has that width. Setting the height causes another resize; setFixedHeight() also
// sets the minimum height, so the comparison ends the chain once the height is right.
void RestrictedRichText::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    document()->setTextWidth(viewport()->width());
    const int height = int(std::ceil(document()->size().height()));
    if (minimumHeight() != height)
        setFixedHeight(height);
}

bool RestrictedRichText::event(QEvent *event)
{
    if (isThemeChange(event))
        restyle();
    return QTextBrowser::event(event);
}

void RestrictedRichText::restyle()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Text, AppPalette::text());
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Link, AppPalette::accent());
    setPalette(colours);
    // Links take their colour from the document's sheet, read when the text is set.
    document()->setDefaultStyleSheet(u"a { color: %1; }"_s.arg(AppPalette::accent().name()));
    // Replaces the whole document, which is how text already shown takes on new link colours.
    setHtml(m_html);
}

// ---- FileHistoryPage

FileHistoryPage::FileHistoryPage(FileDetailsServices services, const QString &argument, QWidget *parent)
    : QWidget(parent), m_bloc(new FileLogsBloc(std::move(services), this))
{
    auto *content = new QWidget;
    m_stack = new QStackedLayout(content);

    m_progress = new QWidget;
    auto *waiting = new QVBoxLayout(m_progress);
    waiting->addStretch();
    waiting->addWidget(new AppSpinner(SpinnerSize::large), 0, Qt::AlignHCenter);
    waiting->addSpacing(20);
    waiting->addWidget(new AppText(PleaseWaitRow::text(), {.align = Qt::AlignCenter}), 0, Qt::AlignHCenter);
    waiting->addStretch();
    m_stack->addWidget(m_progress);

    m_empty = new QWidget;
    auto *centre = new QVBoxLayout(m_empty);
    centre->setContentsMargins(10, 0, 10, 0);
    auto *box = new CardBox;
    box->setFixedWidth(400);
    auto *inside = new QVBoxLayout(box);
    inside->setContentsMargins(25, 25, 25, 25);
    inside->setSpacing(30);
    auto *sad = new IconView(AppIcon::mdi(u"emoticonSad"_s), 120, PaletteSlot::textSecondary);
    sad->setFixedSize(140, 140);
    inside->addWidget(sad, 0, Qt::AlignHCenter);
    inside->addWidget(new AppText(kEmptyText.toString(), {.align = Qt::AlignCenter}));
    centre->addStretch();
    centre->addWidget(box, 0, Qt::AlignHCenter);
    centre->addStretch();
    m_stack->addWidget(m_empty);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_cards = new QVBoxLayout(m_list);
    m_cards->setSpacing(10);
    m_scroll->setWidget(m_list);
    // Installed after m_cards exists, since a resize seen by the filter writes that layout's
    // margins.
    m_scroll->viewport()->installEventFilter(this);
    m_stack->addWidget(m_scroll);

    PageFrame::Options frame;
    frame.header.title = kTitle.toString();
    frame.header.actionIcon = AppIcon::mdi(u"history"_s);
    frame.body = content;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageFrame(std::move(frame)));

    fillBackground(this, PaletteSlot::background);
    // Connected before the load event is added, so its result cannot be missed. The first draw
    // shows the waiting view, as a new state starts with loading set.
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    m_bloc->add(FileLogsLoadEvent{argument});
}

void FileHistoryPage::draw(const FileLogsState &state)
{
    if (state.loading) {
        m_stack->setCurrentWidget(m_progress);
        return;
    }
    if (state.entries.empty()) {
        m_stack->setCurrentWidget(m_empty);
        return;
    }
    // takeAt() hands over the layout item but not its widget, so both are deleted. For the stretch
    // at the end widget() is null, and deleting null does nothing.
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const FileLogEntry &entry : state.entries) {
        auto *card = new CardBox;
        auto *padding = new QVBoxLayout(card);
        padding->setContentsMargins(10, 10, 10, 10);
        // An entry without a description still gets its card, with an empty text.
        auto *text = new RestrictedRichText(entry.desc.value_or(QString()), card);
        connect(text, &RestrictedRichText::linkOpened, this, [](const QUrl &url) { openUrl(url.toString()); });
        padding->addWidget(text);
        m_cards->addWidget(card);
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    m_cards->addStretch();
    m_stack->setCurrentWidget(m_scroll);
    placeColumn();
}

// Splits the width beyond the column evenly: a viewport of 1000 gives sides of 150, one of 600
// gives 0 rather than a negative margin.
void FileHistoryPage::placeColumn()
{
    // A wide window keeps the cards in a column of 700 in the middle.
    const int side = std::max(0, (m_scroll->viewport()->width() - kColumnWidth) / 2);
    m_cards->setContentsMargins(side, 10, side, 10);
}

bool FileHistoryPage::eventFilter(QObject *watched, QEvent *event)
{
    // The list's own width decides: a page sized or loaded while the list was hidden learns
    // the list's width only when the list is shown.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeColumn();
    // The resize is only observed, and the viewport still receives it.
    return QWidget::eventFilter(watched, event);
}

QList<RestrictedRichText *> FileHistoryPage::entryTexts() const { return m_list->findChildren<RestrictedRichText *>(); }

bool FileHistoryPage::showsEmptyBox() const { return m_stack->currentWidget() == m_empty; }

bool FileHistoryPage::showsProgress() const { return m_stack->currentWidget() == m_progress; }

QWidget *buildFileHistoryPage(const RouteRequest &request, QWidget *parent)
{
    // Without a session there is nothing to ask the server with, so the route gets a blank widget
    // instead of a null page.
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new FileHistoryPage(FileDetailsServices::of(*session), routeText(request.value), parent);
}

} // namespace dv
