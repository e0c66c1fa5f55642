/*
 * Shows a web page's preview as a tappable card: an optional picture on top, then title,
 * description and host. The constructor builds the whole content and asks the preview service for
 * the picture, which may arrive later through a callback. The card's height follows from its
 * layout at a given width, so a part that is hidden takes no room. A tap runs open(), which hands
 * the page's address to UrlOpener.
 */
#include "messages/thread/LinkPreviewCard.h"

#include "common/controls/Surface.h"
#include "common/text/AppText.h"
#include "platform/UrlOpener.h"
#include "services/linkpreview/LinkPreviewService.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kPadding = 10;
constexpr int kBar = 3;
const QColor kLinkColor(0x21, 0x96, 0xF3); // blue 500, as the links of captions

// The page's picture across the card's top, cropped to fill, its top corners the card's.
class PreviewPicture : public QWidget {
public:
    explicit PreviewPicture(QColor ground, QWidget *parent) : QWidget(parent), m_ground(ground)
    {
        setObjectName(u"previewPicture"_s);
        setFixedHeight(LinkPreviewCard::kPictureHeight);
        // Presses go through to the card, so a tap on the picture opens the page as well; cardText
        // does the same for the labels.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setPicture(const QImage &picture)
    {
        m_picture = picture;
        update();
    }
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box(rect());
        const QPainterPath shape = roundedPath(box, {LinkPreviewCard::kRadius, LinkPreviewCard::kRadius, 0, 0});
        // Until the picture comes, a shade of the card holds its place.
        painter.fillPath(shape, m_ground.darker(108));
        if (m_picture.isNull())
            return;
        painter.setClipPath(shape);
        // Scaled until both sides cover the box, then centred. A square picture of 200 in a box of
        // 300 by 150 becomes 300 by 300 and starts at 75 - 150 = -75, so the clip cuts 75 off its
        // top and its bottom.
        const QSizeF size = QSizeF(m_picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                            size.height());
        painter.drawImage(target, m_picture);
    }

private:
    QColor m_ground;
    QImage m_picture;
};

AppText *cardText(const QString &text, double size, bool bold, QColor color, int lines, const QString &key,
                  QWidget *parent)
{
    AppTextOptions options;
    options.size = size;
    options.bold = bold;
    options.color = color;
    options.maxLines = lines;
    options.overflow = TextOverflow::ellipsis;
    options.key = key;
    auto *label = new AppText(text, options, parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

LinkPreviewCard::LinkPreviewCard(LinkPreview preview, QColor ground, QColor text, LinkPreviewService *previews,
                                 QWidget *parent)
    : TapArea(parent), m_preview(std::move(preview)), m_ground(ground), m_text(text)
{
    setObjectName(u"linkPreview"_s);
    setCursor(Qt::PointingHandCursor);
    // A page without a title is announced by its host. The fields are read from m_preview, since
    // the parameter has been moved from.
    setAccessibleName(m_preview.title.isEmpty() ? m_preview.host : m_preview.title);
    setToolTip(m_preview.url);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Tells the parent's layout to ask heightForWidth, as the texts can wrap to two lines and need
    // more height on a narrow card.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Without a service or a picture address no box is made; m_picture then stays null, which
    // picture() allows for.
    if (previews && !m_preview.imageUrl.isEmpty()) {
        auto *picture = new PreviewPicture(ground, this);
        m_picture = picture;
        column->addWidget(picture);
        // The answer may come after the card is gone; the guarded pointer turns it into nothing.
        QPointer<PreviewPicture> box(picture);
        previews->picture(QUrl(m_preview.imageUrl), picture, [box](const QImage &image) {
            // A page whose picture does not come shows no empty box.
            if (box && image.isNull())
                box->hide();
            else if (box)
                box->setPicture(image);
        });
    }
    auto *texts = new QVBoxLayout;
    // Both sides leave room for the bar, 10 + 3 = 13, so the texts clear it in either layout
    // direction.
    texts->setContentsMargins(kPadding + kBar, kPadding - 2, kPadding + kBar, kPadding - 2);
    texts->setSpacing(2);
    QColor soft = text;
    soft.setAlphaF(0.75f);
    m_title = cardText(m_preview.title, 16, true, text, 2, u"previewTitle"_s, this);
    m_description = cardText(m_preview.description, 14, false, soft, 2, u"previewDescription"_s, this);
    m_host = cardText(m_preview.host, 13, false, kLinkColor, 1, u"previewHost"_s, this);
    // Hidden labels are skipped by the layout, spacing included, so an empty title leaves no gap
    // above the description.
    m_title->setVisible(!m_preview.title.isEmpty());
    m_description->setVisible(!m_preview.description.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    texts->addWidget(m_host);
    column->addLayout(texts);
    connect(this, &TapArea::tapped, this, [this] { open(); });
}

// Gives a null image while there is no box or nothing has arrived. The cast holds because the
// constructor stores nothing but a PreviewPicture in m_picture.
QImage LinkPreviewCard::picture() const
{
    const auto *box = static_cast<const PreviewPicture *>(m_picture);
    return box ? box->picture() : QImage();
}

bool LinkPreviewCard::open() const
{
    return UrlOpener::open(m_preview.url);
}

int LinkPreviewCard::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

QSize LinkPreviewCard::sizeHint() const
{
    // Before the card has been given a width, its height is worked out for 300.
    const int width = this->width() > 0 ? this->width() : 300;
    return QSize(width, heightForWidth(width));
}

void LinkPreviewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const QPainterPath shape = roundedPath(box, CornerRadii::all(kRadius));
    painter.fillPath(shape, m_ground);
    // The clip keeps the square bar inside the rounded corners.
    painter.setClipPath(shape);
    // The bar on the start side, as a quoted message has, in the colour of links.
    const double barX = layoutDirection() == Qt::RightToLeft ? box.right() - kBar : box.left();
    painter.fillRect(QRectF(barX, box.top(), kBar, box.height()), kLinkColor);
    // Drawn after the ground and the bar, which would otherwise cover it.
    paintInk(painter, shape);
}

} // namespace dv
