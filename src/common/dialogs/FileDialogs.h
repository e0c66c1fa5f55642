#pragma once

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

} // namespace dv
