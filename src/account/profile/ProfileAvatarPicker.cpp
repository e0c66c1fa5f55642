/*
 * Shows the profile's round picture and starts the changes to it. A tap opens the file chooser at
 * once when the user has no picture, and otherwise a sheet of options that leads to the chooser or
 * to a removal. A chosen file passes through the image editor, whose JPEG goes to the bloc as an
 * event. The outcome comes back only through render(), which must be called with each new state
 * because nothing here subscribes to the bloc.
 */
#include "ProfileAvatarPicker.h"

#include "common/clock/KitTimer.h"
#include "common/controls/Buttons.h"
#include "common/controls/Indicators.h"
#include "common/dialogs/FileDialogs.h"
#include "common/dialogs/ModalRoute.h"
#include "common/dialogs/Sheets.h"
#include "common/media/AppImage.h"
#include "common/media/NetworkImageLoader.h"
#include "common/routing/PendingRouteResult.h"
#include "common/routing/RouteArguments.h"
#include "common/routing/RouteHelpers.h"
#include "common/theme/AppPalette.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace dv {

namespace {

const QColor kAvatarGrey(0x75, 0x75, 0x75);
const QColor kAvatarGreen(0x17, 0xA8, 0x1A);
constexpr double kAvatarBorderWidth = 2;

QCoro::Task<QStringList> platformFileDialog(QWidget *context)
{
    // Not exec(): the dialog is awaited through its signal, so nothing nests an event loop.
    QPointer dialog = new QFileDialog(context ? context->window() : nullptr,
                                      ProfileAvatarPicker::kChooseTitle.toString(), QString(),
                                      QStringLiteral("تصویر (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    fitFileDialog(dialog);
    // Deleted here, not on close: the awaited signal arrives queued on the dialog, and a
    // dialog deleted on closing would drop it, leaving the choice unanswered for ever.
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // The dialog is a child of the window and can go with it during the wait; the answer is then
    // an empty list, the same as for a cancel.
    if (!dialog)
        co_return {};
    // The result is checked first because selectedFiles() can name a path even when nothing was
    // accepted.
    const QStringList files = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    dialog->deleteLater();
    co_return files;
}

ProfileAvatarPicker::FileChooser &fileChooser()
{
    // One chooser serves the whole process, so replacing it affects every picker, including those
    // already built.
    static ProfileAvatarPicker::FileChooser chooser = platformFileDialog;
    return chooser;
}

} // namespace

OptionListSheet::OptionListSheet(QList<ListDialogItem> items, std::function<void(int)> onSelect, QWidget *parent)
    : QWidget(parent), m_items(std::move(items)), m_onSelect(std::move(onSelect))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < m_items.size(); ++i) {
        auto *row = new ListDialogRow(m_items[i], this);
        row->setFixedHeight(kRowHeight);
        column->addWidget(row);
        m_rows.append(row);
        connect(row, &TapArea::tapped, this, [this, i] {
            // An item without a value reports its row: the third row gives 2, while a first row
            // with value 7 gives 7.
            const int value = m_items[i].value.value_or(i);
            // The callback and the value are copied out of the sheet, and the timer hangs on the
            // application, because the sheet may be destroyed before the delay ends.
            auto chosen = m_onSelect;
            // The sheet goes first (and this row with it); the choice runs once it has
            // started to leave.
            if (auto *route = ModalRoute::of(this))
                route->close();
            KitTimer::singleShot(kSelectDelayMs, qApp, [chosen, value] {
                if (chosen)
                    chosen(value);
            });
        });
    }
    setFixedHeight(int(m_items.size()) * kRowHeight);
}

void ProfileAvatarPicker::setFileChooser(FileChooser chooser)
{
    // An empty chooser restores the platform dialog, so the stored function can be called without
    // a check.
    fileChooser() = chooser ? std::move(chooser) : FileChooser(platformFileDialog);
}

QList<ListDialogItem> ProfileAvatarPicker::pictureActions()
{
    // The values 0 and 1 are the ones select() tests for; change them together.
    return {
        {.title = kChooseTitle.toString(), .value = 0, .icon = AppIcon::mdi(QStringLiteral("image"))},
        {.title = kRemoveTitle.toString(), .value = 1, .icon = AppIcon::mdi(QStringLiteral("close"))},
    };
}

ProfileAvatarPicker::ProfileAvatarPicker(ProfileBloc &bloc, QWidget *parent) : QWidget(parent), m_bloc(bloc)
{
    setFixedSize(kSize, kSize);
    m_overlay = new ProgressFillOverlay(1, 0, this);
    m_overlay->setGeometry(0, 0, kSize, kSize);
    m_overlay->hide();
    m_button = new AppIconButton({.radius = double(kButtonRadius), .background = PaletteSlot::accent,
                                  .icon = AppIcon::mdi(QStringLiteral("camera")), .iconSize = 28,
                                  .iconColor = AppPalette::white()},
                                 this);
    // At the bottom right corner, reaching 2 px past the box.
    const int side = 2 * kButtonRadius;
    m_button->setGeometry(kSize - side + 2, kSize - side + 2, side, side);
    connect(m_button, &TapArea::tapped, this, &ProfileAvatarPicker::tapped);
    // Comes last because render() uses the overlay and the button without checking for null.
    render(m_bloc.state());
}

// Exactly one source is shown: bytes in the state are painted by this widget, and without them a
// child widget shows the stored picture.
void ProfileAvatarPicker::render(const ProfileState &state)
{
    m_status = state.status;
    const QString url = state.user ? state.user->image.value_or(QString()) : QString();
    if (state.imageBytes) {
        // Child widgets are drawn over their parent's own painting, so the stored picture has to
        // go or it would cover the bytes.
        if (m_picture) {
            m_picture->deleteLater();
            m_picture = nullptr;
            m_pictureUrl.clear();
        }
        // Progress reports publish many states with the same bytes; the comparison keeps each of
        // them from loading the picture again.
        if (m_bytes != state.imageBytes) {
            m_bytes = state.imageBytes;
            NetworkImageLoader::instance().loadBytes(*m_bytes, ImageSize::forBox(QSizeF(kSize, kSize), devicePixelRatioF(),
                                                                                 Qt::KeepAspectRatioByExpanding),
                                                     this, [this](const QImage &image) {
                                                         m_bytesImage = image;
                                                         update();
                                                     });
        }
    } else {
        m_bytes.reset();
        m_bytesImage = QImage();
        // The child is rebuilt only when it is missing or the address changed, so other edits on
        // the form leave it alone.
        if (!m_picture || m_pictureUrl != url) {
            if (m_picture)
                m_picture->deleteLater();
            m_pictureUrl = url;
            m_picture = AppImage::avatar(url, kSize, kSize, AppImage::Border{AppPalette::fieldBackground(), kAvatarBorderWidth},
                                         this);
            m_picture->move(0, 0);
            // A child created after its parent is visible stays hidden until shown; lower() then
            // keeps it beneath the overlay and the button.
            m_picture->show();
            m_picture->lower();
        }
    }

    const bool uploading = state.status == ProfileStatus::imageUploading;
    m_overlay->setVisible(uploading);
    if (uploading) {
        // Before the first progress report both numbers are missing, and the overlay gets a total
        // of 1 with 0 sent, which is an empty start without a zero total.
        m_overlay->setProgress(state.total.value_or(1), state.sent.value_or(0));
        m_overlay->raise();
    }
    // Raised after the overlay, so the button stays on top during an upload.
    m_button->raise();
    switch (state.status) {
    case ProfileStatus::imageUploading:
        m_button->setIcon(AppIcon::mdi(QStringLiteral("timerSand")));
        m_button->setBackground(kAvatarGrey);
        m_button->setIconColor(PaletteSlot::text);
        break;
    case ProfileStatus::imageUploaded:
        m_button->setIcon(AppIcon::mdi(QStringLiteral("check")));
        m_button->setBackground(kAvatarGreen);
        m_button->setIconColor(AppPalette::white());
        break;
    case ProfileStatus::close:
        m_button->setIcon(AppIcon::mdi(QStringLiteral("timerSand")));
        m_button->setBackground(kAvatarGrey);
        m_button->setIconColor(AppPalette::white());
        break;
    default:
        m_button->setIcon(AppIcon::mdi(QStringLiteral("camera")));
        m_button->setBackground(PaletteSlot::accent);
        m_button->setIconColor(AppPalette::white());
        break;
    }
    update();
}

void ProfileAvatarPicker::paintEvent(QPaintEvent *)
{
    // Testing m_bytes too keeps an image that was delivered after the bytes were cleared from
    // being painted over the stored picture's place.
    if (m_bytesImage.isNull() || !m_bytes)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, kSize, kSize);
    QPainterPath circle;
    circle.addEllipse(box);
    painter.save();
    painter.setClipPath(circle);
    paintImageFitted(painter, m_bytesImage, box, ImageFit::cover, true);
    // The clip is lifted before the border is drawn, so the circle's edge does not cut into it.
    painter.restore();
    painter.setPen(QPen(AppPalette::fieldBackground(), kAvatarBorderWidth));
    // A pen is centred on its path: moved in by 1, the 2 px border covers 0 to 2 from the edge and
    // stays inside the box.
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
}

void ProfileAvatarPicker::tapped()
{
    if (m_status == ProfileStatus::imageUploading)
        return;
    const auto &user = m_bloc.state().user;
    if (!user || user->image.value_or(QString()).isEmpty()) {
        choosePicture();
        return;
    }
    // The sheet reports its choice after a delay and may outlive this widget, so the callback
    // holds a guarded pointer.
    QPointer self(this);
    AppBottomSheetOptions options;
    options.body = BodyBuilder([self](QWidget *parent, const Redraw &) -> QWidget * {
        return new OptionListSheet(pictureActions(), [self](int value) {
            if (self)
                self->select(value);
        }, parent);
    });
    AppBottomSheet::present(options, this);
}

void ProfileAvatarPicker::select(int value)
{
    if (value == 0)
        choosePicture();
    else if (value == 1)
        m_bloc.add(ProfileImageRemoved{});
}

QCoro::Task<> ProfileAvatarPicker::choosePicture()
{
    QPointer self(this);
    const QStringList files = co_await fileChooser()(this);
    // A picker that was destroyed or hidden while the dialog was open must not push the editor
    // over another screen.
    if (files.isEmpty() || !self || !isVisible())
        co_return;
    // The result handler depends on the bloc alone, so an edited picture is still delivered if the
    // picker has gone; an empty result changes nothing.
    QPointer<ProfileBloc> bloc(&m_bloc);
    // Named: g++ 12 destroys the temporaries of an awaited expression twice.
    PendingRouteResult chosen = routeResultOf<QByteArray>([bloc](const QByteArray &jpeg) {
        if (bloc && !jpeg.isEmpty())
            bloc->add(ProfileImageChosen{jpeg});
    });
    RouteArguments arguments = imagePathArguments(files.first());
    QCoro::Task<> editing = pushRouteForResult(this, QStringLiteral("image_cropper"), std::move(arguments), std::move(chosen));
    co_await editing;
}

} // namespace dv
