#pragma once

#include "common/controls/Surface.h"
#include "common/icons/AppIcon.h"

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

class AppSpinner;
struct ImageSize;
struct User;

enum class ImageFit { cover, contain, fill };

// The image box of the interface: a network picture (a spinner while it loads)
// or a local file, in a rectangle or a circle; the placeholder when there is no
// picture or loading fails. Pictures are decoded off the interface thread at the
// size the box draws (NetworkImageLoader).
class AppImage : public QWidget {
    Q_OBJECT
public:
    enum class Shape { rectangle, circle };
    enum class Status { empty, loading, loaded, placeholder };
    struct Border {
        QColor color;
        double width = 1;
    };
    struct Options {
        QString url;
        QString localPath;
        double width = 50;
        double height = 50;
        ImageFit fit = ImageFit::cover;
        bool smooth = true; // medium or high filter quality
        QString placeholderPath;
        std::optional<AppIcon> placeholderIcon;
        double placeholderIconSize = 24;
        ThemeColor placeholderIconColor = QColor(0x54, 0x6E, 0x7A);
        Shape shape = Shape::rectangle;
        std::optional<Border> border;
        CornerRadii radii;
        Qt::Alignment alignment = Qt::AlignCenter;
    };

    explicit AppImage(Options options, QWidget *parent = nullptr);
    // A person's round picture, with the default profile picture as placeholder.
    static AppImage *avatar(const QString &url, double width, double height, std::optional<Border> border = {},
                            QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    Status status() const { return m_status; }
    QImage shownImage() const { return m_image; }
    bool showsPlaceholderIcon() const;

    // Where the default profile picture is read from (the server's media host);
    // while none is set, the account icon stands in for it.
    static void setDefaultProfilePictureUrl(const QUrl &url);
    static QUrl defaultProfilePictureUrl();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void start();
    // The size the picture is decoded at: the box in device pixels, by the fit.
    ImageSize drawSize() const;
    void showPlaceholder();
    void showPlaceholderWithoutFile();
    void loadUrl(const QUrl &url, bool forPlaceholder);
    QPainterPath shape(const QRectF &box) const;

    Options m_options;
    Status m_status = Status::empty;
    QImage m_image;
    bool m_iconPlaceholder = false;
    AppSpinner *m_spinner = nullptr;
};

// A picture drawn half a pixel larger than its box, so no hairline of the
// background shows at the edges of tiles.
class BleedImage : public QWidget {
    Q_OBJECT
public:
    explicit BleedImage(QPixmap image, QWidget *parent = nullptr);
    QRectF drawnRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
};

// A person's picture address: the user's image, else the default profile picture
// (also for no user at all).
QString profileImageUrlOrDefault(const User *user);

void paintImageFitted(QPainter &painter, const QImage &image, const QRectF &box, ImageFit fit, bool smooth,
                      Qt::Alignment alignment = Qt::AlignCenter);

} // namespace dv
