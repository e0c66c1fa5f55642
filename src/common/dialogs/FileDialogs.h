#pragma once

#include <QtCore/QString>

class QDialog;
class QFileDialog;

namespace dv {

// Readies Qt's own open-file dialog for Persian, right to left:
//  - it opens wide enough for its column titles (else the last is cut off behind a
//    scroll bar), its columns as wide as what they show, the names taking the rest, and
//    its list of places wide enough for their names;
//  - its buttons and labels carry our texts without a mnemonic: the underlined letter is
//    shaped apart from its word, which then grows wider than the space measured for it;
//  - its buttons show no icon: Qt lays an icon and a text out to the left under right to
//    left, which pushes the text past the button's edge.
// The labels stay: the dialog keeps a text it was given when its selection changes.
void fitFileDialog(QFileDialog *dialog);

// Drops the mnemonics of one of Qt's own dialogs (the print dialog, its properties): the
// underlined letter of a joined Persian word ("ویژگی‌ها") splits the word apart. Buttons,
// group boxes, tabs and the labels that name a field lose them, now, whenever the
// dialog is shown and in the dialogs it opens; "&&" stays one "&".
void dropDialogMnemonics(QDialog *dialog);
// The text without its mnemonic marks.
QString withoutMnemonics(const QString &text);

} // namespace dv
