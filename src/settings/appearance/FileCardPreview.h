#pragma once

#include "widgets/filecard/ListPageRules.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace dv {

// A file card with fixed sample data in the look of a card template, drawn through the
// file cards' own ItemLook so that the preview and the cards follow one rule. The
// media part and the details part stand 3 to 5.
class FileCardPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 400;

    explicit FileCardPreview(QWidget *parent = nullptr);

    // The template to show and the settings around it (the label colour switch).
    void setLook(const ItemLook &look);
    const ItemLook &look() const { return m_look; }
    // The card's background and its dividers, as the file cards paint them.
    QColor background() const;
    QColor dividerColor() const;
    // Every text the card draws, top to bottom.
    QStringList drawnTexts() const;

    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The code's ribbon has a picture for each appearance: read it again when the look's changes.
    void loadRibbon();

    ItemLook m_look;
    QPixmap m_ribbon;
    bool m_ribbonDark = false;
};

} // namespace dv
