#pragma once

#include "widgets/details/FileDetailsBody.h"
#include "messages/filenotes/FileNotesStateHolder.h"
#include "messages/thread/ThreadWallpaper.h"
#include "shell/RouteNavigator.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <optional>

namespace dv {

class AudioRecorder;
class FileDetailsBody;
class LottieView;
class MessageThread;
class PageFrame;
struct RouteRequest;

// The colour of the strip over the file's card: a fixed dark tone at night; by day the
// accent of the file's label when files take their label's colour, else the lightest
// shade of the chosen card design (the light blue without one).
QColor fileNotesHeaderColor(const std::optional<FileViewModel> &file, const DetailsLook &look);

// The file's card beside a wide thread: a raised card with a 50-px strip in the header
// colour carrying the label's badge and the file's code, the file's body under it.
class FileNotesHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 50;
    static constexpr int kBodyTop = 52;
    static constexpr double kBadgeWidth = 160;
    static constexpr double kBadgeHeight = 42.5;

    FileNotesHeader(LocalStore &hub, QWidget *parent = nullptr);

    void setFile(const std::optional<FileViewModel> &file, const std::optional<AccessRights> &rights);
    QColor stripColor() const;
    QString code() const;
    FileDetailsBody *body() const { return m_body; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void loadBadge();

    std::optional<FileViewModel> m_file;
    FileDetailsBody *m_body;
    QPixmap m_badge;
    QString m_badgeName;
};

// Ten round swatches of the thread colours, the current one marked.
class ThreadPaletteRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCount = 10;
    static constexpr int kSwatch = 35;
    static constexpr int kHeight = 50;

    explicit ThreadPaletteRow(QWidget *parent = nullptr);
    void setCurrent(int code);
    int current() const { return m_current; }
    // Where the swatch of a code stands.
    QRect swatchRect(int code) const;

Q_SIGNALS:
    void chosen(int code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_current = 1;
};

// Route file_note: the note thread of one file, beside the file's card when the window
// is wider than 1000 pixels.
class FileNotesPage : public QWidget, public PageWillPop {
    Q_OBJECT
public:
    static constexpr int kWideLayout = 1000;
    static constexpr int kPaletteMs = 300;
    static constexpr int kPaletteShownGap = 70;
    static constexpr int kPaletteHiddenDrop = 100;
    static constexpr int kEmptyAnimation = 200;
    static constexpr QStringView kTitle = u"یادداشت های فایل";

    // recorder: the product's when null.
    FileNotesPage(FileNotesServices services, const QString &query, AudioRecorder *recorder = nullptr,
                  QWidget *parent = nullptr);
    ~FileNotesPage() override;

    FileNotesStateHolder &bloc() const { return *m_bloc; }
    PageFrame *frame() const { return m_frame; }
    QString title() const;
    MessageThread *thread() const { return m_thread; }
    FileNotesHeader *header() const { return m_header; }
    ThreadWallpaper *wallpaper() const { return m_wallpaper; }
    ThreadPaletteRow *palette() const { return m_palette; }
    LottieView *emptyAnimation() const { return m_empty; }
    bool isWide() const;

    QCoro::Task<bool> willPop() override;
    // The header's back: an open viewer closes first, else the page goes.
    void back();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What the desktop tab showed when the page came: back gives it that label again.
    struct TabLabel {
        QString title;
        QString iconKey;
        QString iconKind;
    };

    void draw(const FileNotesState &state);
    void place();
    void placePalette(double shown);
    void restoreDetailsTab();

    FileNotesServices m_services;
    FileNotesStateHolder *m_bloc;
    PageFrame *m_frame = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_area = nullptr;
    FileNotesHeader *m_header = nullptr;
    ThreadWallpaper *m_wallpaper = nullptr;
    MessageThread *m_thread = nullptr;
    LottieView *m_empty = nullptr;
    ThreadPaletteRow *m_palette = nullptr;
    QVariantAnimation m_paletteSlide;
    bool m_paletteShown = false;
    double m_paletteAt = 0;
    std::optional<TabLabel> m_tabLabel;
};

QWidget *buildFileNotesPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
