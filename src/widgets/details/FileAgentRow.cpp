/*
 * Builds the strip that shows a person's picture, the file's code and its registration date. The
 * picture's address and both texts are read from the file once, during construction, so a file
 * changed later needs a new row. Taps on the picture leave the row as its avatarTapped signal, and
 * what they lead to is up to whoever connects to it.
 */
#include "widgets/details/FileAgentRow.h"

#include "common/controls/TapArea.h"
#include "common/media/AppImage.h"
#include "common/text/AppText.h"
#include "common/text/NumberTexts.h"
#include "common/theme/AppPalette.h"
#include "services/files/FileViewModel.h"
#include "store/entities/User.h"

#include <QtWidgets/QHBoxLayout>

#include <stdexcept>

namespace dv {

QString agentAvatarUrl(const FileViewModel &file)
{
    // The agent goes before the user, and the first one that exists decides: an agent without an
    // image gives empty text, not the user's image.
    for (const auto *person : {&file.file().agent, &file.file().user}) {
        if (const auto user = person->target())
            return user->image.value_or(QString());
    }
    return QString();
}

namespace {

// The stored time is in milliseconds since 1970; a time no calendar holds shows nothing
// rather than taking the card down.
QString registrationDateText(qint64 millis)
{
    try {
        return formatJalaliDate(millis);
    } catch (const std::out_of_range &) {
        // Only out_of_range is turned into empty text; another exception would leave through the
        // constructor.
        return QString();
    }
}

} // namespace

FileAgentRow::FileAgentRow(const FileViewModel &file, QColor bandColor, QWidget *parent)
    : FilledBox(bandColor, 0, parent), m_avatarUrl(agentAvatarUrl(file))
{
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 1, 6, 1);
    row->setSpacing(6);
    m_avatar = new TapArea(this);
    m_avatar->setFixedSize(kAvatar, kAvatar);
    auto *picture = AppImage::avatar(m_avatarUrl, kAvatar, kAvatar,
                                     AppImage::Border{AppPalette::accent(), 1.5}, m_avatar);
    // The picture covers the tap area, so mouse events must pass through it to reach the TapArea
    // underneath.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_avatar, &TapArea::tapped, this, &FileAgentRow::avatarTapped);
    m_code = new AppText(file.manualCode(), {.size = 18, .align = Qt::AlignCenter, .overflow = TextOverflow::ellipsis,
                                             .maxLines = 1},
                         this);
    m_date = new AppText(registrationDateText(file.file().date),
                         {.size = 18, .align = Qt::AlignCenter, .maxLines = 1}, this);
    row->addWidget(m_avatar);
    row->addWidget(m_code, 1);
    row->addWidget(m_date, 1);
    // Empty space as wide as the picture balances the far end, which keeps the code and the date
    // around the middle of the row.
    row->addSpacing(kAvatar);
}

QString FileAgentRow::codeText() const { return m_code->text(); }
QString FileAgentRow::dateText() const { return m_date->text(); }

FileAgentRow *buildFileSummaryRow(const FileViewModel &file, QColor rowColor, QWidget *parent)
{
    // A row is made for every file, even with no person or date, so unlike buildCardChipsBox this
    // does not return null.
    return new FileAgentRow(file, rowColor, parent);
}

} // namespace dv
