#pragma once

#include "account/profile/ProfileBloc.h"
#include "common/controls/ListDialogRow.h"

#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <functional>

namespace dv {

class AppIconButton;
class AppImage;
class ProgressFillOverlay;

// The content of a bottom sheet that offers options: one 55-high row per item. A tap
// closes the sheet and, 50 ms later, hands the item's value (its position when it has
// none) to the selection callback.
class OptionListSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 55;
    static constexpr int kSelectDelayMs = 50;

    OptionListSheet(QList<ListDialogItem> items, std::function<void(int)> onSelect, QWidget *parent = nullptr);
    QList<ListDialogRow *> rows() const { return m_rows; }

private:
    QList<ListDialogItem> m_items;
    std::function<void(int)> m_onSelect;
    QList<ListDialogRow *> m_rows;
};

// The round picture at the top of the profile: the stored picture, or the one being
// uploaded with its progress, and the status button that picks a new picture (the
// file dialog, then the image editor) or removes the current one.
class ProfileAvatarPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 120;
    static constexpr int kButtonRadius = 25;
    static constexpr QStringView kChooseTitle = u"انتخاب تصویر";
    static constexpr QStringView kRemoveTitle = u"حذف تصویر";

    // Asks the person for picture files; the paths chosen, none when cancelled. The
    // default is the platform's open-file dialog, awaited through its signal.
    using FileChooser = std::function<QCoro::Task<QStringList>(QWidget *context)>;
    static void setFileChooser(FileChooser chooser);

    explicit ProfileAvatarPicker(ProfileBloc &bloc, QWidget *parent = nullptr);

    void render(const ProfileState &state);
    AppIconButton *statusButton() const { return m_button; }
    ProgressFillOverlay *overlay() const { return m_overlay; }
    AppImage *storedPicture() const { return m_picture; }
    // The picture being uploaded, drawn from the state's bytes.
    QImage shownBytes() const { return m_bytesImage; }
    // The picture actions, as the sheet lists them.
    static QList<ListDialogItem> pictureActions();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tapped();
    QCoro::Task<> choosePicture();
    void select(int value);

    ProfileBloc &m_bloc;
    AppImage *m_picture = nullptr;
    QString m_pictureUrl;
    std::optional<QByteArray> m_bytes;
    QImage m_bytesImage;
    ProgressFillOverlay *m_overlay = nullptr;
    AppIconButton *m_button = nullptr;
    ProfileStatus m_status = ProfileStatus::open;
};

} // namespace dv
