/*
 * Lets the user create a channel, or edit and delete an existing one, with its picture, title,
 * description and link. Data runs in a loop: the fields write into the controllers of the state,
 * buttons and link edits become events for the state holder, and its changed signal leads to
 * draw(), which sets the widgets from the state again. Choosing a picture is a path of its own, a
 * coroutine through a file dialog and the cropper page to an upload. The page can vanish during
 * its waits, so guarded pointers are carried across them.
 */
#include "messages/channel/ChannelPage.h"

#include "common/controls/Buttons.h"
#include "common/controls/ScrollStyle.h"
#include "common/controls/Surface.h"
#include "common/controls/TextFields.h"
#include "common/desktop/AppGlobals.h"
#include "common/dialogs/FileDialogs.h"
#include "common/dialogs/Sheets.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/icons/IconView.h"
#include "common/media/MediaTile.h"
#include "common/media/MediaUpload.h"
#include "common/routing/DependencyScope.h"
#include "common/routing/PageNavigator.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "common/theme/MaterialSwatch.h"
#include "widgets/publish/PublishWidgets.h"
#include "shell/RoutePages.h"
#include "shell/SessionManager.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>

#include <utility>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroSignal>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr double kCardRadius = 5;
constexpr int kColumnPadding = 8;

// Gives an empty list when the dialog is cancelled and also when it was destroyed during the wait,
// which the QPointer shows. Otherwise it is deleted here, as its parent window would keep it.
QCoro::Task<QStringList> platformPictureDialog(QWidget *context)
{
    // Not exec(): the dialog is awaited through its signal, so nothing nests an event loop.
    QPointer dialog = new QFileDialog(context ? context->window() : nullptr, ChannelPage::kChooseTitle.toString(),
                                      QString(), u"تصویر (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"_s);
    dialog->setFileMode(QFileDialog::ExistingFile);
    fitFileDialog(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return {};
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return files;
}

// A function-local static, so the setter and choosePicture share one chooser, set to the platform
// dialog on first use.
ChannelPage::PictureChooser &pictureChooser()
{
    static ChannelPage::PictureChooser chooser = platformPictureDialog;
    return chooser;
}

// An elevated card with rounded corners around a column.
class ChannelCard : public QWidget {
public:
    explicit ChannelCard(QWidget *parent = nullptr) : QWidget(parent)
    {
        m_column = new QVBoxLayout(this);
        // The second numbers repeat the inset of the painted card, so the content keeps 15 from
        // its sides and 20 from its top and bottom.
        m_column->setContentsMargins(15 + 4, 20 + 3, 15 + 4, 20 + 4);
        m_column->setSpacing(0);
    }
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The card is drawn smaller than the widget, because a shadow beyond the widget's own area
        // would be clipped.
        paintSurface(painter, QRectF(rect()).adjusted(4, 3, -4, -4), CornerRadii::all(kCardRadius), AppPalette::card(), 2);
    }

private:
    QVBoxLayout *m_column;
};

} // namespace

// An empty chooser puts the platform dialog back, so the stored one can be called without a check.
void ChannelPage::setPictureChooser(PictureChooser chooser)
{
    pictureChooser() = chooser ? std::move(chooser) : PictureChooser(platformPictureDialog);
}

// Builds the widgets, connects them, draws the state once and then asks for the channel. The page
// is the parent of the state holder, which therefore goes with it.
ChannelPage::ChannelPage(ChannelServices services, std::optional<PendingRouteResult> onDeleted, QWidget *parent)
    : QWidget(parent), m_bloc(new ChannelStateHolder(std::move(services), std::move(onDeleted), this))
{
    setObjectName(u"channelPage"_s);
    auto *content = new QWidget;
    content->setObjectName(u"channelColumn"_s);
    m_column = new QVBoxLayout(content);
    m_column->setSpacing(10);

    // The details: picture, title and description.
    auto *details = new ChannelCard(content);
    auto *pictureRow = new QWidget(details);
    pictureRow->setFixedHeight(kPicture);
    auto *pictureLayout = new QHBoxLayout(pictureRow);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_picture = new MediaTile({.size = kPicture, .shape = MediaTile::Shape::circle, .uploadKind = 1}, pictureRow);
    m_picture->setFixedSize(kPicture, kPicture);
    pictureLayout->addStretch();
    pictureLayout->addWidget(m_picture);
    pictureLayout->addStretch();
    // A child of the picture but in no layout; draw() gives it its position.
    m_camera = new AppIconButton({.radius = 17, .background = PaletteSlot::accent, .icon = AppIcon::mdi(u"cameraPlus"_s),
                                  .iconSize = 28, .iconColor = QColor(Qt::white), .elevation = 1},
                                 m_picture);
    m_camera->setObjectName(u"camera"_s);
    connect(m_camera, &TapArea::tapped, this, [this] { choosePicture(); });
    details->column()->addWidget(pictureRow);
    details->column()->addSpacing(20);
    m_title = new AppTextField({.hint = u"عنوان کانال"_s}, details);
    m_title->setObjectName(u"title"_s);
    details->column()->addWidget(m_title);
    details->column()->addSpacing(20);
    m_description = new AppTextField({.minLines = 3, .maxLines = 6, .hint = u"توضیحات"_s}, details);
    m_description->setObjectName(u"description"_s);
    details->column()->addWidget(m_description);
    m_column->addWidget(details);

    // The link, its check and the buttons.
    auto *linkCard = new ChannelCard(content);
    linkCard->column()->addWidget(new AppText(u"لینک کانال"_s, {.size = 20}, linkCard));
    linkCard->column()->addSpacing(20);
    auto *linkRow = new QWidget(linkCard);
    // Fixed left to right, so the web address stands before the field and the two read as one
    // link.
    linkRow->setLayoutDirection(Qt::LeftToRight);
    auto *linkLayout = new QHBoxLayout(linkRow);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    linkLayout->setSpacing(5);
    m_address = new AppText(webBaseAddress(), {.size = 20, .align = Qt::AlignLeft | Qt::AlignVCenter}, linkRow);
    m_address->setObjectName(u"address"_s);
    m_address->setLayoutDirection(Qt::LeftToRight);
    linkLayout->addWidget(m_address);
    m_link = new AppTextField({.hint = u"link"_s, .keyboard = KeyboardType::url, .textAlign = Qt::AlignLeft | Qt::AlignVCenter},
                              linkRow);
    m_link->setObjectName(u"link"_s);
    m_link->setLayoutDirection(Qt::LeftToRight);
    linkLayout->addWidget(m_link, 1);
    linkCard->column()->addWidget(linkRow);
    linkCard->column()->addSpacing(20);
    m_result = new QWidget(linkCard);
    m_result->setObjectName(u"linkResult"_s);
    auto *resultRow = new QHBoxLayout(m_result);
    resultRow->setContentsMargins(0, 0, 0, 20);
    resultRow->setSpacing(6);
    m_resultIcon = new IconView(AppIcon::mdi(u"closeCircle"_s), 22, MaterialSwatch::red.shade(500), m_result);
    m_resultText = new AppText(QString(), {.size = 20}, m_result);
    resultRow->addWidget(m_resultIcon);
    resultRow->addWidget(m_resultText, 1);
    linkCard->column()->addWidget(m_result);

    m_save = new AppButton({.height = 65, .margin = QMargins(0, 10, 0, 10), .label = u"ثبت"_s, .radii = CornerRadii::all(22.5)},
                           linkCard);
    m_save->setObjectName(u"save"_s);
    connect(m_save, &TapArea::tapped, this, [this] { m_bloc->add(SaveChannel{}); });
    linkCard->column()->addWidget(m_save);
    // Takes the place of the save button once the state has a channel; draw() shows one of the
    // two.
    m_pair = new QWidget(linkCard);
    auto *pairRow = new QHBoxLayout(m_pair);
    pairRow->setContentsMargins(0, 10, 0, 10);
    pairRow->setSpacing(0);
    // One rounded bar: right to left, the first half is the right one.
    m_edit = new AppButton({.height = 45, .label = u"ویرایش"_s, .labelSize = 20,
                            .radii = CornerRadii{0, 22.5, 22.5, 0}},
                           m_pair);
    m_edit->setObjectName(u"edit"_s);
    m_delete = new AppButton({.height = 45, .background = MaterialSwatch::red.shade(900), .label = u"حذف"_s,
                              .labelSize = 20, .radii = CornerRadii{22.5, 0, 0, 22.5}},
                             m_pair);
    m_delete->setObjectName(u"delete"_s);
    pairRow->addWidget(m_edit, 1);
    pairRow->addWidget(m_delete, 1);
    // Sends the same event as the save button, so new and existing channels share one way of
    // saving.
    connect(m_edit, &TapArea::tapped, this, [this] { m_bloc->add(SaveChannel{}); });
    connect(m_delete, &TapArea::tapped, this, &ChannelPage::askToDelete);
    linkCard->column()->addWidget(m_pair);
    m_column->addWidget(linkCard);
    m_column->addStretch();

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleKitScrollBars(m_scroll);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget(), which turns the content's background filling on and would undo an
    // earlier call.
    content->setAutoFillBackground(false);

    PageHeaderBar::Options header;
    header.title = kNewTitle.toString();
    header.titleIcon = AppIcon::mdi(u"televisionClassic"_s);
    m_frame = new PageFrame({.header = header, .body = m_scroll});
    auto *scaffold = new PageScaffold({.key = u"channel"_s, .body = m_frame}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);

    // state() is asked on each edit, so the text goes to the controller of the state held at that
    // moment.
    connect(m_title, &AppTextField::changed, this, [this](const QString &text) { m_bloc->state().titleController->setText(text); });
    connect(m_description, &AppTextField::changed, this,
            [this](const QString &text) { m_bloc->state().descriptionController->setText(text); });
    connect(m_link, &AppTextField::changed, this, [this](const QString &text) {
        m_bloc->state().linkController->setText(text);
        // Sent after the controller has the new text, so the state and the event agree when the
        // check is handled.
        m_bloc->add(CheckChannelLink{text});
    });
    connect(m_bloc, &BlocBase::changed, this, [this] { draw(m_bloc->state()); });
    draw(m_bloc->state());
    // Comes last, so the connection to changed is already there to redraw what loading brings.
    m_bloc->add(LoadChannel{});
}

ChannelPage::~ChannelPage()
{
    // A destructor cannot wait, so the closing is started and its task dropped. The holder itself
    // is deleted afterwards with the page's other children.
    [[maybe_unused]] QCoro::Task<> closing = m_bloc->close();
}

// Writes only when the texts differ. After typing they are already equal, so the redraw leaves the
// field alone and the round trip from field to controller and back ends. A null controller leaves
// the field as it is.
void ChannelPage::bind(AppTextField *field, const std::shared_ptr<TextController> &controller)
{
    if (controller && field->text() != controller->text())
        field->setText(controller->text());
}

// Runs again on each change, so it sets values outright and relies on nothing from the last run.
// Whether the state has a channel decides both the title and the buttons.
void ChannelPage::draw(const ChannelState &state)
{
    if (state.status == ChannelStatus::close) {
        // The flag is read and set in one step, so several states with the close status go back
        // one page, not several.
        if (!std::exchange(m_closing, true))
            if (auto *navigator = PageNavigator::of(this))
                navigator->goBack();
        return;
    }
    m_frame->headerBar()->titleText()->setText(state.channel ? kEditTitle.toString() : kNewTitle.toString());
    bind(m_title, state.titleController);
    bind(m_description, state.descriptionController);
    bind(m_link, state.linkController);

    QPointer<ChannelStateHolder> bloc(m_bloc);
    MediaItemRef item = state.imageItem ? state.imageItem : std::make_shared<MediaItem>();
    m_picture->setConfiguration({.item = item,
                                 .controller = state.imageUpload,
                                 .size = kPicture,
                                 .shape = MediaTile::Shape::circle,
                                 .uploadKind = 1});
    // The lower left corner of the picture's square.
    m_camera->move(0, kPicture - m_camera->height());

    // Without text there is nothing to judge, so the row is hidden instead of showing the red
    // message.
    const bool typed = state.linkController && !state.linkController->text().isEmpty();
    m_result->setVisible(typed);
    const bool valid = state.currentLinkIsValid();
    m_resultIcon->setIcon(AppIcon::mdi(valid ? u"checkCircle"_s : u"closeCircle"_s));
    const ThemeColor color = valid ? ThemeColor(AppPalette::green()) : ThemeColor(MaterialSwatch::red.shade(500));
    m_resultIcon->setColor(color);
    m_resultText->setText(valid ? kLinkValid.toString() : ChannelStateHolder::kInvalidLink.toString());
    m_resultText->setColor(color);

    m_save->setVisible(!state.channel);
    m_pair->setVisible(state.channel.has_value());
    placeColumn();
}

// The callback holds a guarded pointer, as the answer may come after the page has gone; the event
// is then not sent.
void ChannelPage::askToDelete()
{
    QPointer<ChannelStateHolder> bloc(m_bloc);
    MessageSheet sheet = MessageSheet::confirmation(
        kDeleteQuestion.toString(),
        [bloc] {
            if (bloc)
                bloc->add(DeleteChannel{});
        },
        AppGlobals::assetsDirectory() + u"/lottie/anim_delete_channel.json"_s);
    MessageSheetRoute::present(std::move(sheet), this);
}

// Asks for a file, has it edited on the cropper page and leaves the rest to the callback, which
// shows and uploads the result.
QCoro::Task<> ChannelPage::choosePicture()
{
    QPointer self(this);
    const QStringList files = co_await pictureChooser()(this);
    // The order counts: isVisible() is called on this object, so self must be tested before it. A
    // cancelled dialog ends here too.
    if (files.isEmpty() || !self || !isVisible())
        co_return;
    QPointer<ChannelStateHolder> bloc(m_bloc);
    QPointer<MediaTile> tile(m_picture);
    // Named: g++ 12 destroys the temporaries of an awaited expression twice.
    PendingRouteResult edited = routeResultOf<QByteArray>([bloc, tile](const QByteArray &bytes) {
        // The callback runs when the cropper returns, perhaps without the page. Empty bytes leave
        // the picture as it was.
        if (!bloc || !tile || bytes.isEmpty())
            return;
        const ChannelState &state = bloc->state();
        if (!state.imageItem)
            return;
        // The item is shared and changed in place, with no event to the state holder, so no redraw
        // follows by itself; the tile is handed its own options again below.
        state.imageItem->bytes = bytes;
        state.imageItem->localUrl.reset();
        // The tile shows an address before bytes: without it, the edited picture shows at once.
        const std::optional<QString> previous = std::exchange(state.imageItem->url, std::nullopt);
        tile->setConfiguration(tile->options());
        // The shared pointer keeps the item alive for the upload's callback even if the page is
        // gone by then.
        const MediaItemRef item = state.imageItem;
        // A failed upload keeps the address the channel had.
        uploadMediaItem(state.imageUpload, [item, previous](const std::optional<QString> &address) {
            // With a former address A, an upload that gives B sets B and a failed one sets A
            // again; a channel without a picture goes back to none.
            item->url = address ? address : previous;
            item->uploading = false;
        });
    });
    RouteArguments arguments = imagePathArguments(files.first());
    QCoro::Task<> editing = pushRouteForResult(this, u"image_cropper"_s, std::move(arguments), std::move(edited));
    co_await editing;
}

// Takes the fixed padding off again, undoing the sum in placeColumn: a left margin of 108 gives
// 100.
int ChannelPage::currentSideMargin() const
{
    return m_column->contentsMargins().left() - kColumnPadding;
}

// Centres the column by growing its side margins once the window is wider than kColumnWidth: 200
// to spare gives 100 + 8 on each side, none gives 8. Integer division drops an odd pixel.
void ChannelPage::placeColumn()
{
    const int w = window()->width();
    const int side = w > kColumnWidth ? (w - kColumnWidth) / 2 : 0;
    m_column->setContentsMargins(side + kColumnPadding, 8, side + kColumnPadding, 8);
}

void ChannelPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeColumn();
}

// Without a SessionManager in scope the result is an empty widget, not null. The pending route
// result taken here becomes the page's onDeleted.
QWidget *buildChannelPage(const RouteRequest &, QWidget *parent)
{
    auto *session = DependencyScope::find<SessionManager>(parent);
    if (!session)
        return new QWidget(parent);
    return new ChannelPage(ChannelServices{*session, {}}, takePendingRouteResult(), parent);
}

} // namespace dv
