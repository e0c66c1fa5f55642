/*
 * Cuts a message's text into runs and file codes and lays them out in one column as text widgets
 * and file cards, followed by a link preview. textPiecesOf() does the cutting and knows nothing of
 * the store; addContent() passes it a lookup that also keeps each file found, so the cards need no
 * second query. What was built stays in m_runs, m_cards and m_preview, which idealWidth() reads to
 * choose between the full width and one that fits the text.
 */
#include "messages/thread/TextMessageBubble.h"

#include "common/text/AppText.h"
#include "messages/thread/LinkPreviewCard.h"
#include "services/linkpreview/LinkPreview.h"
#include "widgets/filecard/FileChatCard.h"
#include "repositories/AccessRights.h"
#include "repositories/FileLocalSource.h"
#include "server/JsonFields.h"
#include "store/LocalStore.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kRunInset = 10;
constexpr int kCardInset = 8;

} // namespace

std::vector<TextPiece> textPiecesOf(const QString &text, const std::function<bool(const QString &digits)> &fileExists)
{
    // By default \d matches ASCII digits only, which is why the digits are normalised before
    // matching. The pieces therefore carry the normalised text, not the original.
    static const QRegularExpression code(uR"(#(\d+)#)"_s);
    const QString shown = normaliseDigits(text);
    std::vector<TextPiece> pieces;
    QString run;
    qsizetype from = 0;
    for (auto it = code.globalMatch(shown); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Matching goes on after the closing "#": in "#1#2#" only "#1#" is a match, and "2#" is
        // text even if no file 1 exists.
        run += shown.mid(from, match.capturedStart() - from);
        from = match.capturedEnd();
        bool ok = false;
        const qint64 number = match.captured(1).toLongLong(&ok);
        // A number too long for 64 bits fails the conversion and stays text without a lookup, as
        // does each code when no lookup is given.
        if (ok && fileExists && fileExists(match.captured(1))) {
            // Closes the run before the card and empties it for the next. With a file 12, "a #12#
            // b" gives "a ", the card and " b".
            if (!run.isEmpty())
                pieces.push_back({std::exchange(run, QString()), std::nullopt});
            pieces.push_back({match.captured(0), number});
        } else {
            // An unknown code rejoins the run, so "a #12# b" without that file stays a single
            // piece.
            run += match.captured(0);
        }
    }
    run += shown.mid(from);
    if (!run.isEmpty())
        pieces.push_back({run, std::nullopt});
    return pieces;
}

TextMessageBubble::TextMessageBubble(ThreadMessage message, BubbleServicesRef services, bool showName, QWidget *parent)
    : MessageBubble(std::move(message), std::move(services), parent)
{
    // Called here because a virtual call from the base constructor would not reach this class's
    // addContent().
    build(QMargins(kCardInset, kCardInset, kCardInset, kCardInset), showName,
          isOwn() ? Qt::RightToLeft : Qt::LeftToRight);
}

void TextMessageBubble::addContent(QVBoxLayout *column)
{
    LocalStore *hub = m_services->hub;
    // Each code is looked up on its own, every time the bubble is built.
    std::map<QString, File> found;
    // A missing hub or a failing store counts as "no such file": the code then shows as plain text
    // and the message still appears.
    const auto lookUp = [&](const QString &digits) {
        if (!hub)
            return false;
        try {
            if (auto file = FileLocalSource(*hub).findFileByCodeText(digits)) {
                found.insert_or_assign(digits, std::move(*file));
                return true;
            }
        } catch (const std::exception &error) {
            qInfo() << "a note's file code is not looked up:" << error.what();
        }
        return false;
    };
    m_pieces = textPiecesOf(m_message.text, lookUp);
    std::optional<AccessRights> rights;
    for (const TextPiece &piece : m_pieces) {
        if (!piece.fileCode) {
            // A run of blanks between two cards draws nothing.
            if (piece.text.trimmed().isEmpty() && m_pieces.size() > 1)
                continue;
            // A message of nothing but blanks comes here too, as its only piece.
            auto *run = textRun(piece.text);
            m_runs.append(run);
            column->addWidget(run);
            continue;
        }
        // Read at the first card and reused for the others; a message without cards never asks. A
        // card piece implies a hub, since the lookup finds nothing without one.
        if (!rights)
            rights = AccessRights::ofCurrentUser(*hub);
        // Strips the two "#" signs. The digits are the key, not the number: "#007#" is stored
        // under "007" while its fileCode is 7.
        const QString digits = piece.text.mid(1, piece.text.size() - 2);
        auto *card = new FileChatCard(FileViewModel(found.at(digits)), rights, this);
        card->setFixedSize(FileChatCard::kWidth, FileChatCard::kHeight);
        m_cards.append(card);
        column->addWidget(card, 0, Qt::AlignHCenter);
    }
    // An empty text yields no pieces, yet the bubble still gets one empty run.
    if (m_pieces.empty()) {
        auto *run = textRun(QString());
        m_runs.append(run);
        column->addWidget(run);
    }
    addLinkPreview(column);
}

void TextMessageBubble::addLinkPreview(QVBoxLayout *column)
{
    // Stored preview data settles the matter: if it cannot be read no card is shown, and no new
    // preview is asked for.
    if (m_message.previewData) {
        if (auto preview = LinkPreview::fromText(*m_message.previewData)) {
            m_preview = new LinkPreviewCard(std::move(*preview), m_colors.quote, m_colors.text,
                                            m_services->previews, this);
            auto *box = new QVBoxLayout;
            box->setContentsMargins(kRunInset, 0, kRunInset, kRunInset / 2);
            box->addWidget(m_preview);
            column->addLayout(box);
        }
        return;
    }
    if (m_services->onPreviewWanted && firstWebAddressOf(m_message.text))
        m_services->onPreviewWanted(m_message);
}

AppText *TextMessageBubble::textRun(const QString &text)
{
    // Plain text: addresses, numbers and mail addresses in it are not links, and nothing
    // of someone's text is ever read as markup.
    AppTextOptions options;
    options.color = m_colors.text;
    options.size = 18;
    options.padding = QMargins(kRunInset, kRunInset, kRunInset, kRunInset);
    options.key = u"messageText"_s;
    // The bubble itself is the parent, which idealWidth() relies on when it looks for texts among
    // its direct children.
    return new AppText(text, options, this);
}

QString TextMessageBubble::shownText() const
{
    QStringList texts;
    for (const AppText *run : m_runs)
        texts.append(run->text());
    return texts.join(QString());
}

int TextMessageBubble::idealWidth(int available) const
{
    const int limit = std::min(available, kMaxWidth);
    // A quote, a card or a preview takes all the width allowed; only a bubble of plain text
    // shrinks to fit.
    if (m_quote || !m_cards.isEmpty() || m_preview)
        return std::max(kMinWidth, limit);
    int widest = m_footer->sizeHint().width();
    for (QObject *child : children()) {
        if (auto *text = qobject_cast<AppText *>(child))
            widest = std::max(widest, text->sizeHint().width());
    }
    const QMargins inset = m_column->contentsMargins();
    // A widest text of 120 with insets of 8 asks for 120 + 16 + 2 = 138, before the limits apply.
    // The upper bound is raised to kMinWidth because std::clamp needs its bounds in order, even
    // when little width is available.
    return std::clamp(widest + inset.left() + inset.right() + 2, kMinWidth, std::max(kMinWidth, limit));
}

} // namespace dv
