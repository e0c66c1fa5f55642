#pragma once

#include "common/controls/TapArea.h"
#include "services/linkpreview/LinkPreview.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

namespace dv {

class AppText;
class LinkPreviewService;

// The card under a text message that names a web page: the page's picture across its
// top (when it has one that loads), its title, two lines of its description and the
// host, on the quote colour with a bar in the link colour along its start edge. A tap
// opens the address the message named. The colours are the bubble's: a new theme
// builds the card again.
class LinkPreviewCard : public TapArea {
    Q_OBJECT
public:
    static constexpr int kPictureHeight = 150;
    static constexpr double kRadius = 10;

    // previews: where the picture comes from; none shows no picture.
    LinkPreviewCard(LinkPreview preview, QColor ground, QColor text, LinkPreviewService *previews,
                    QWidget *parent = nullptr);

    const LinkPreview &preview() const { return m_preview; }
    AppText *title() const { return m_title; }
    AppText *description() const { return m_description; }
    AppText *host() const { return m_host; }
    // The picture box, shown while a picture is expected or has come.
    QWidget *pictureBox() const { return m_picture; }
    QImage picture() const;
    // Opens the address (what a tap does).
    bool open() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LinkPreview m_preview;
    QColor m_ground;
    QColor m_text;
    QWidget *m_picture = nullptr;
    AppText *m_title = nullptr;
    AppText *m_description = nullptr;
    AppText *m_host = nullptr;
};

} // namespace dv
