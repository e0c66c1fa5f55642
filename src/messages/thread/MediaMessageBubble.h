#pragma once

#include "messages/thread/MessageBubble.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <optional>

namespace dv {

class MediaGalleryViewerState;

// The media box of a picture or video message: the picture at its own proportions
// within the bubble's width (a black box with a play glyph for a video). A tap opens
// the viewer; a long press or a right click asks for the page's options. The media come
// only from the web (see mediaAddress): a message names no file of this device.
class MessageMediaBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;

    MessageMediaBox(ThreadMessageKind kind, const QString &uri, CornerRadii radii, QColor border, QWidget *parent);

    // Where a message's medium is fetched from: an http or https link as it stands, or a
    // relative key without dot segments on the media host of the ".env" (MEDIA_BASE_URL);
    // none for anything else (file: and other schemes, absolute or climbing paths).
    static std::optional<QUrl> mediaAddress(const QString &uri);

    ThreadMessageKind kind() const { return m_kind; }
    const std::optional<QUrl> &address() const { return m_address; }
    bool isLoaded() const { return !m_image.isNull(); }
    CornerRadii radii() const { return m_radii; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    void tapped();
    void optionsAsked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ThreadMessageKind m_kind;
    std::optional<QUrl> m_address;
    CornerRadii m_radii;
    QColor m_border;
    QImage m_image;
    bool m_requested = false;
    qint64 m_pressedAt = -1;
};

// A picture or video message: the media box, its caption with links (or a 10-pixel
// gap) and the footer; the viewer it opens grows out of the box.
class MediaMessageBubble : public MessageBubble {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 450;

    MediaMessageBubble(ThreadMessage message, BubbleServicesRef services, QWidget *parent = nullptr);

    int maxWidth() const override { return kMaxWidth; }
    int idealWidth(int available) const override { return std::max(kMinWidth, std::min(available, kMaxWidth)); }
    std::vector<MessageMenuItem> menuItems() const override;
    MessageMediaBox *mediaBox() const { return m_box; }
    QWidget *captionWidget() const { return m_caption; }
    bool hasCaption() const { return !m_message.caption().isEmpty(); }
    MediaGalleryViewerState *viewer() const { return m_viewer; }
    // What a tap on the media does.
    void openViewer();

protected:
    void addContent(QVBoxLayout *column) override;
    QString copyText() const override { return m_message.caption(); }

private:
    MessageMediaBox *m_box = nullptr;
    QWidget *m_caption = nullptr;
    QPointer<MediaGalleryViewerState> m_viewer;
};

} // namespace dv
