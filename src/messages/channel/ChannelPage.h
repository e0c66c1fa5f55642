#pragma once

#include "messages/channel/ChannelStateHolder.h"

#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace dv {

class AppButton;
class AppIconButton;
class AppText;
class AppTextField;
class IconView;
class MediaTile;
class PageFrame;
struct RouteRequest;

// Route channel: the account's channel made, edited or deleted, in a column at most 700
// wide. A new channel has "ثبت"; an existing one "ویرایش" and "حذف".
class ChannelPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;
    static constexpr int kPicture = 120;
    static constexpr QStringView kNewTitle = u"افزودن کانال جدید";
    static constexpr QStringView kEditTitle = u"ویرایش کانال";
    static constexpr QStringView kLinkValid = u"لینک وارد شده معتبر است.";
    static constexpr QStringView kDeleteQuestion = u"در صورت تایید کانال شما حذف خواهد شد.";
    static constexpr QStringView kChooseTitle = u"انتخاب تصویر";

    // What the camera button asks the user for: the chosen picture files, none when he
    // chose nothing. A non-modal file dialog unless a test sets another.
    using PictureChooser = std::function<QCoro::Task<QStringList>(QWidget *context)>;
    static void setPictureChooser(PictureChooser chooser);

    // onDeleted: the opener's callback, told true 200 ms after a delete.
    ChannelPage(ChannelServices services, std::optional<PendingRouteResult> onDeleted, QWidget *parent = nullptr);
    ~ChannelPage() override;

    ChannelStateHolder &bloc() const { return *m_bloc; }
    PageFrame *frame() const { return m_frame; }
    MediaTile *picture() const { return m_picture; }
    AppIconButton *cameraButton() const { return m_camera; }
    AppTextField *titleField() const { return m_title; }
    AppTextField *descriptionField() const { return m_description; }
    AppTextField *linkField() const { return m_link; }
    AppText *address() const { return m_address; }
    // The check's line; hidden while the link field is empty.
    QWidget *linkResult() const { return m_result; }
    AppText *linkResultText() const { return m_resultText; }
    AppButton *saveButton() const { return m_save; }
    AppButton *editButton() const { return m_edit; }
    AppButton *deleteButton() const { return m_delete; }
    int currentSideMargin() const;

    // The delete question; its confirmation deletes the channel.
    void askToDelete();
    QCoro::Task<> choosePicture();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void draw(const ChannelState &state);
    void bind(AppTextField *field, const std::shared_ptr<TextController> &controller);
    void placeColumn();

    ChannelStateHolder *m_bloc;
    PageFrame *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_column = nullptr;
    MediaTile *m_picture = nullptr;
    AppIconButton *m_camera = nullptr;
    AppTextField *m_title = nullptr;
    AppTextField *m_description = nullptr;
    AppTextField *m_link = nullptr;
    AppText *m_address = nullptr;
    QWidget *m_result = nullptr;
    IconView *m_resultIcon = nullptr;
    AppText *m_resultText = nullptr;
    AppButton *m_save = nullptr;
    QWidget *m_pair = nullptr;
    AppButton *m_edit = nullptr;
    AppButton *m_delete = nullptr;
    bool m_closing = false;
};

QWidget *buildChannelPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
