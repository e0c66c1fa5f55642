#pragma once

#include "widgets/details/DetailPairRow.h"
#include "store/entities/FormCard.h"

#include <QtCore/QStringList>

#include <optional>

namespace dv {

class FileViewModel;

// The texts a further form card shows for the file: each option that is set (and its
// set sub-options), the attached numbers above zero with their labels, and the card's
// counter when it is above zero. Hashtag and district pseudo options show their names.
QStringList cardChipTexts(const FileViewModel &file, const FormCard &card);

// The pseudo card of the file's hashtags, titled "برچسب ها", its names given in advance;
// none when the file has no hashtags.
std::optional<FormCard> hashtagCard(const FileViewModel &file);

// A form card's section: its title, then its texts as chips three to a row.
class CardChipsBox : public FilledBox {
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr int kRowHeight = 40;
    static constexpr int kChipHeight = 35;

    CardChipsBox(const QString &title, const QStringList &chips, QColor boxColor, QColor titleColor,
                 QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QStringList chips() const { return m_chips; }
    int rowCount() const { return int((m_chips.size() + kColumns - 1) / kColumns); }

private:
    QString m_title;
    QStringList m_chips;
};

// The card's box, its texts worked out once and kept on the card; none when the card
// yields no text.
CardChipsBox *buildCardChipsBox(const FileViewModel &file, FormCard &card, QColor boxColor, QColor titleColor,
                                QWidget *parent = nullptr);
// The body's section of a further form card: its chips box, or none.
inline CardChipsBox *buildDetailSection(const FileViewModel &file, FormCard &card, QColor rowColor,
                                        QColor headerColor, QWidget *parent = nullptr)
{
    return buildCardChipsBox(file, card, rowColor, headerColor, parent);
}

} // namespace dv
