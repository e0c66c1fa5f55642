#pragma once

#include "messages/thread/MessageBubble.h"

#include <optional>
#include <vector>

namespace dv {

class AppText;
class LinkPreviewCard;

// One piece of a text message: a run of text, or the code of a file that shows as
// its card.
struct TextPiece {
    QString text;
    std::optional<qint64> fileCode; // set for a card
    bool operator==(const TextPiece &) const = default;
};

// The text cut at every "#digits#" (left to right, without overlap) whose file the
// lookup finds; the other matches stay text. Digits are normalised first.
std::vector<TextPiece> textPiecesOf(const QString &text, const std::function<bool(const QString &digits)> &fileExists);

// A text message: the author's name when the list asks for it, the quote, the text
// with each "#code#" of a file the user may see as the file's card, the card of the
// page its first web address names once the thread has its preview, and the footer.
// The text itself draws no links: the preview's card is how its address opens.
class TextMessageBubble : public MessageBubble {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 500;

    TextMessageBubble(ThreadMessage message, BubbleServicesRef services, bool showName, QWidget *parent = nullptr);

    int maxWidth() const override { return kMaxWidth; }
    int idealWidth(int available) const override;
    const std::vector<TextPiece> &pieces() const { return m_pieces; }
    // The cards shown, in order.
    QList<QWidget *> cards() const { return m_cards; }
    // What the paragraph shows, cards left out.
    QString shownText() const;
    // The runs of plain text between the cards.
    QList<AppText *> runs() const { return m_runs; }
    // The card of the page the message names, once its preview has come.
    LinkPreviewCard *linkPreview() const { return m_preview; }

protected:
    void addContent(QVBoxLayout *column) override;

private:
    std::vector<TextPiece> m_pieces;
    QList<QWidget *> m_cards;
    AppText *textRun(const QString &text);
    void addLinkPreview(QVBoxLayout *column);

    QList<AppText *> m_runs;
    LinkPreviewCard *m_preview = nullptr;
};

} // namespace dv
