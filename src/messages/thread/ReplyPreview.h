#pragma once

#include "messages/thread/ChatListKey.h"
#include "messages/thread/ThreadMessage.h"

#include <QtWidgets/QWidget>

class QVariantAnimation;

namespace dv {

class AppText;

// The quoted message at the top of a bubble: a box in the quote colour with a bar
// along its right edge, a square for a picture, a video or a voice message, the
// author's name and one preview line. A tap scrolls the thread to that message.
class ReplyPreview : public QWidget {
    Q_OBJECT
public:
    enum class Square { none, picture, video, voice };
    // voiceBubbleGlyphs: the voice bubble draws the squares of a replied video and
    // voice message with glyphs of its own.
    ReplyPreview(const ThreadMessage &replied, QColor quoteColor, int colorCode, ChatListKeyRef listKey,
                 bool voiceBubbleGlyphs = false, QWidget *parent = nullptr);

    Square square() const { return m_square; }
    QString nameText() const;
    QString previewText() const;
    // The preview line's size and colour.
    double previewSize() const;
    QColor previewColor() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void restyle();

    ThreadMessage m_replied;
    QColor m_quote;
    int m_colorCode;
    ChatListKeyRef m_listKey;
    Square m_square = Square::none;
    AppText *m_name = nullptr;
    AppText *m_preview = nullptr;
    QWidget *m_picture = nullptr;
};

// The banner above the composer's input while a message is answered or edited: 80
// high with a target, nothing without one, over 200 ms.
class ReplyEditBanner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 80;
    static constexpr int kDurationMs = 200;

    explicit ReplyEditBanner(QWidget *parent = nullptr);

    // The replied message wins over the edited one.
    void setTarget(const std::optional<ThreadMessage> &editing, const std::optional<ThreadMessage> &replyingTo);
    bool hasTarget() const { return m_target.has_value(); }
    bool isEditing() const { return m_editing; }
    QString titleText() const;
    QString previewText() const;
    ReplyPreview::Square square() const { return m_square; }
    QWidget *closeButton() const { return m_close; }

Q_SIGNALS:
    void cancelled();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void rebuild();
    void animateTo(int height);

    std::optional<ThreadMessage> m_target;
    bool m_editing = false;
    ReplyPreview::Square m_square = ReplyPreview::Square::none;
    QWidget *m_content = nullptr;
    QWidget *m_close = nullptr;
    QVariantAnimation *m_grow = nullptr;
};

} // namespace dv
