/*
 * Shows one picked file in a dialog, uploads it on request and hands the resulting address and the
 * typed caption to the caller. show() opens the dialog first and then makes the sheet its child,
 * so the sheet cannot outlive it. The preview tile receives the media item and its controller, and
 * send() gives the same controller to the upload. Once a key arrives, the completion callback
 * reads the caption, closes the dialog and calls the caller's callback, in that order.
 */
#include "messages/thread/AttachmentCaptionSheet.h"

#include "common/controls/Buttons.h"
#include "common/controls/Surface.h"
#include "common/dialogs/AppDialog.h"
#include "common/media/MediaSaver.h"
#include "common/media/MediaTile.h"
#include "common/media/MediaUpload.h"
#include "common/text/AppFont.h"
#include "common/text/LineBreaks.h"
#include "common/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The caption's rounded box in the field colour.
class CaptionBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The text edit on top has a transparent background, so this fill is what shows behind the
    // caption.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(roundedPath(QRectF(rect()), CornerRadii::all(20)), AppPalette::fieldBackground());
    }
};

} // namespace

AttachmentCaptionSheet::AttachmentCaptionSheet(QString path, SendCallback onSend, UploadService *uploads,
                                               QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
    , m_onSend(std::move(onSend))
    , m_item(std::make_shared<MediaItem>())
    , m_link(std::make_shared<MediaUploadController>(uploads))
{
    m_item->localUrl = m_path;
    m_item->isImage = isImagePath(m_path);
    m_item->uploadState = MediaItem::kPicked;
}

AttachmentCaptionSheet::~AttachmentCaptionSheet() = default;

AttachmentCaptionSheet *AttachmentCaptionSheet::show(QString path, SendCallback onSend, UploadService *uploads,
                                                     QWidget *context)
{
    auto *sheet = new AttachmentCaptionSheet(std::move(path), std::move(onSend), uploads);
    AppDialogOptions options;
    options.width = kWidth;
    options.title = QString();
    options.icon = HeaderIcon{AppIcon::mdi(u"messageBulleted"_s), 22};
    options.showSearch = false;
    // The dialog's options hold the builder, which may run when the sheet no longer exists. The
    // guard then yields an empty widget instead of null.
    QPointer<AttachmentCaptionSheet> guard(sheet);
    options.body = BodyBuilder([guard](QWidget *parent, const Redraw &) -> QWidget * {
        return guard ? guard->buildBody(parent) : new QWidget(parent);
    });
    sheet->m_dialog = AppDialog::present(options, context);
    // Until this point the sheet has no parent. Without a dialog nothing would ever own it, so it
    // is deleted here and the caller gets null; onSend is then never called.
    if (!sheet->m_dialog) {
        delete sheet;
        return nullptr;
    }
    // The sheet goes with its dialog.
    sheet->setParent(sheet->m_dialog);
    return sheet;
}

QWidget *AttachmentCaptionSheet::buildBody(QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(u"captionSheet"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MediaTile::Options tile;
    tile.item = m_item;
    tile.controller = m_link;
    tile.size = kPreviewHeight;
    tile.shape = MediaTile::Shape::rectangle;
    auto *preview = new MediaTile(tile, body);
    preview->setObjectName(u"preview"_s);
    preview->setFixedHeight(kPreviewHeight);
    preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(preview);
    column->addSpacing(10);

    auto *box = new CaptionBox(body);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(5, 5, 5, 5);
    auto *caption = new QPlainTextEdit(box);
    caption->setObjectName(u"caption"_s);
    // Pairs with textWithStoredLineBreaks() in send(): the box is prepared here and read back
    // there, so change both together.
    keepStoredLineBreaks(*caption);
    caption->setFont(appFont(18));
    caption->setFrameShape(QFrame::NoFrame);
    caption->setLayoutDirection(Qt::RightToLeft);
    // defaultTextOption() returns a copy; the alignment and direction take effect only when the
    // option is set back on the document.
    QTextOption option = caption->document()->defaultTextOption();
    option.setAlignment(Qt::AlignRight);
    option.setTextDirection(Qt::RightToLeft);
    caption->document()->setDefaultTextOption(option);
    caption->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; padding-left: 40px; "
                                          "padding-right: 40px; }")
                               .arg(AppPalette::text().name()));
    // Measured after setFont(), because the limits follow the caption's own font. The box may be
    // one to five lines high plus 12 pixels: a line spacing of 30 gives 42 to 162.
    const int line = QFontMetrics(caption->font()).lineSpacing();
    caption->setMinimumHeight(line + 12);
    caption->setMaximumHeight(5 * line + 12);
    boxLayout->addWidget(caption);
    auto *sendButton = new AppIconButton({.radius = 18, .background = QColor(Qt::transparent), .icon = AppIcon::mdi(u"send"_s),
                                    .iconSize = 24, .iconColor = PaletteSlot::accent},
                                   box);
    sendButton->setObjectName(u"send"_s);
    sendButton->setAccessibleName(u"send"_s);
    // The returned task is dropped, which does not cancel it: a QCoro task starts at once and runs
    // on by itself. With the sheet as context, the connection ends with the sheet.
    QObject::connect(sendButton, &TapArea::tapped, this, [this] { send(); });
    auto *outer = new QVBoxLayout;
    outer->setContentsMargins(5, 0, 5, 5);
    outer->addWidget(box);
    column->addLayout(outer);
    // The button is in no layout. It sits at a fixed place in the box's left corner, raised above
    // the text edit, and the 40 pixel left padding of the style sheet keeps the text clear of it.
    sendButton->move(8, 8);
    sendButton->raise();
    m_body = body;
    return body;
}

MediaTile *AttachmentCaptionSheet::tile() const
{
    // Looked up by the object name set in buildBody(), so a renamed widget must be renamed here
    // too. The result is null before the body is built and after it is destroyed; the two lookups
    // below work alike.
    return m_body ? m_body->findChild<MediaTile *>(u"preview"_s) : nullptr;
}

QPlainTextEdit *AttachmentCaptionSheet::captionBox() const
{
    return m_body ? m_body->findChild<QPlainTextEdit *>(u"caption"_s) : nullptr;
}

AppIconButton *AttachmentCaptionSheet::sendButton() const
{
    return m_body ? m_body->findChild<AppIconButton *>(u"send"_s) : nullptr;
}

QCoro::Task<> AttachmentCaptionSheet::send()
{
    // A second tap while the upload runs is ignored, so one file is not sent twice at the same
    // time.
    if (m_item->uploading)
        co_return;
    QPointer<AttachmentCaptionSheet> self(this);
    const auto finished = [self](const std::optional<QString> &key) {
        // A sheet closed during the upload hands nothing on.
        if (!self || !self->m_dialog || !key)
            return;
        // The caption is read and the callback copied before close(), since closing can destroy
        // the body and, through its parent, the sheet that holds both.
        const QString caption = self->captionBox() ? textWithStoredLineBreaks(*self->captionBox()) : QString();
        const SendCallback onSend = self->m_onSend;
        self->m_dialog->close(QVariant());
        if (onSend)
            onSend(*key, caption);
    };
    // Nothing after this await touches the sheet, which may be gone when the coroutine resumes.
    co_await uploadMediaItem(m_link, finished);
}

} // namespace dv
