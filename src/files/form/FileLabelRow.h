#pragma once

#include "widgets/form/FormCardFrame.h"

#include <QtCore/QList>

#include <optional>

namespace dv {

class ColorDotButton;
class FileFormSink;

// The colour-label card of the file form: six dots, orange to red along the reading
// direction, the file's label ticked. It reads the edited file's label once; a tap
// tells the form and moves the tick at once, since the form draws nothing for it.
class FileLabelRow : public FormCardFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static constexpr double kDotDiameter = 34;
    // The dots' values in reading order.
    static constexpr int kValues[] = {6, 5, 4, 3, 2, 1};

    FileLabelRow(std::optional<qint64> label, FileFormSink &sink, QWidget *parent = nullptr);

    // 0 or none: no dot is ticked.
    std::optional<qint64> chosen() const { return m_chosen; }
    const QList<ColorDotButton *> &dots() const { return m_dots; }

private:
    void choose(int value);

    FileFormSink &m_sink;
    std::optional<qint64> m_chosen;
    QList<ColorDotButton *> m_dots;
};

} // namespace dv
