#pragma once

#include "common/dialogs/AppDialog.h"
#include "common/media/MediaTile.h"
#include "common/media/MediaUploadController.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class QPlainTextEdit;

namespace dv {

class AppDialog;
class AppIconButton;
class MediaTile;
class UploadService;

// The sheet that takes a picked picture or video to a thread: its preview tile, a
// caption box and a send button. Send uploads the file itself; only once the upload
// gave its address does the sheet close and hand (address, caption) on. A failed
// upload shows on the tile and the sheet stays open; a sheet closed during the upload
// sends nothing.
class AttachmentCaptionSheet : public QObject {
    Q_OBJECT
public:
    static constexpr double kWidth = 550;
    static constexpr int kPreviewHeight = 300;

    using SendCallback = std::function<void(const QString &key, const QString &caption)>;

    AttachmentCaptionSheet(QString path, SendCallback onSend, UploadService *uploads, QObject *parent = nullptr);
    ~AttachmentCaptionSheet() override;

    // Opens the sheet over the context's window; the sheet object lives as long as it.
    static AttachmentCaptionSheet *show(QString path, SendCallback onSend, UploadService *uploads, QWidget *context);

    const MediaItemRef &item() const { return m_item; }
    AppDialog *dialog() const { return m_dialog; }
    MediaTile *tile() const;
    QPlainTextEdit *captionBox() const;
    AppIconButton *sendButton() const;
    // The send button's action.
    QCoro::Task<> send();

private:
    QWidget *buildBody(QWidget *parent);

    QString m_path;
    SendCallback m_onSend;
    MediaItemRef m_item;
    MediaUploadLink m_link;
    QPointer<AppDialog> m_dialog;
    QPointer<QWidget> m_body;
};

} // namespace dv
