/*
 * Provides the parts the form is put together from: two text fields tied to shared controllers, a
 * wrapping row of colour dots and a scrolling column painted in the form's colour. Typing goes
 * from a field to its controller, and a change of the controller comes back to the field, with
 * checks that keep the two from answering each other without end. A field follows one controller
 * at a time. The fields rebuild their style on a theme change, as the colours are written into the
 * style sheet as text.
 */
#include "notes/NoteFormParts.h"

#include "common/controls/Buttons.h"
#include "common/text/AppFont.h"
#include "common/text/LineBreaks.h"
#include "common/theme/AppPalette.h"
#include "common/theme/ThemeChange.h"
#include "notes/NoteColors.h"

#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

constexpr int kDot = 35;
constexpr int kDotGap = 8;

QString fieldStyle(const char *type)
{
    const QColor text = AppPalette::text();
    const QColor hint = AppPalette::textSecondary();
    return QStringLiteral("%1 { background: transparent; border: none; color: %2; }").arg(QLatin1String(type), text.name())
        + QStringLiteral(" %1[placeholderText] { color: %2; }").arg(QLatin1String(type), hint.name());
}

// The box shows one break for each stored CRLF.
QString inBoxTerms(QString text) { return text.replace(u"\r\n"_s, u"\n"_s); }

} // namespace

// ---- NoteTitleField

NoteTitleField::NoteTitleField(const QString &hint, QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(hint);
    setAlignment(Qt::AlignCenter);
    setFont(appFont(22));
    setFrame(false);
    setMinimumHeight(48);
    restyle();
    // textEdited comes from the user's typing and not from setText, so text loaded from the
    // controller is not sent back to it.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_controller)
            m_controller->setText(text);
    });
}

void NoteTitleField::bind(const std::shared_ptr<TextController> &controller)
{
    if (controller == m_controller)
        return;
    // Cut before the controller is replaced, or the former one would go on writing into this
    // field.
    disconnect(m_link);
    m_controller = controller;
    // Binding null only lets go: the field keeps its last text, and typing is no longer stored
    // anywhere.
    if (!m_controller)
        return;
    setText(m_controller->text());
    m_link = connect(m_controller.get(), &TextController::textChanged, this, [this](const QString &text) {
        // The echo of the user's own typing is equal and stops here; setText would throw the
        // cursor to the end of the line.
        if (text != this->text())
            setText(text);
    });
}

bool NoteTitleField::event(QEvent *event)
{
    if (isThemeChange(event))
        restyle();
    return QLineEdit::event(event);
}

void NoteTitleField::restyle() { setStyleSheet(fieldStyle("QLineEdit")); }

// ---- NoteBodyField

NoteBodyField::NoteBodyField(const QString &hint, QWidget *parent) : QPlainTextEdit(parent)
{
    setPlaceholderText(hint);
    setFont(appFont(22));
    setFrameShape(QFrame::NoFrame);
    setLayoutDirection(Qt::RightToLeft);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    centre();
    restyle();
    keepStoredLineBreaks(*this);
    // Unlike textEdited, this signal also fires for setPlainText, hence the m_writing check. The
    // geometry is announced anew because the height follows the number of lines.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        centre();
        updateGeometry();
        if (m_controller && !m_writing)
            m_controller->setText(textWithStoredLineBreaks(*this));
    });
}

void NoteBodyField::centre()
{
    QTextOption option = document()->defaultTextOption();
    // Runs at each text change, so it leaves early when the option already stands and spares the
    // document a new layout.
    if (option.alignment() == Qt::AlignHCenter && option.textDirection() == Qt::RightToLeft)
        return;
    option.setAlignment(Qt::AlignHCenter);
    option.setTextDirection(Qt::RightToLeft);
    document()->setDefaultTextOption(option);
}

void NoteBodyField::bind(const std::shared_ptr<TextController> &controller)
{
    if (controller == m_controller)
        return;
    disconnect(m_link);
    m_controller = controller;
    if (!m_controller)
        return;
    // Without the flag, loading the text would at once write it back to the controller as if it
    // had been typed.
    m_writing = true;
    setPlainText(inBoxTerms(m_controller->text()));
    m_writing = false;
    m_link = connect(m_controller.get(), &TextController::textChanged, this, [this](const QString &text) {
        // Compared with the breaks as stored, not as shown: the box holds a bare line feed where
        // the controller holds CRLF. Equal text is left alone, which keeps the cursor in place
        // while typing.
        if (text == textWithStoredLineBreaks(*this))
            return;
        m_writing = true;
        setPlainText(inBoxTerms(text));
        m_writing = false;
    });
}

int NoteBodyField::shownLines() const
{
    int lines = 0;
    // Counts lines as wrapped: a paragraph broken over three lines adds 3, and one not yet laid
    // out adds 1. The clamp then turns 3 lines into 7 and 25 into 20; beyond that the box scrolls.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    return std::clamp(lines, kMinLines, kMaxLines);
}

QSize NoteBodyField::sizeHint() const
{
    // Rounded up, so that the fractions of many lines do not add up to a cut last line.
    const int line = int(std::ceil(QFontMetricsF(font()).lineSpacing()));
    return QSize(400, shownLines() * line + 2 * int(document()->documentMargin()) + 8);
}

bool NoteBodyField::event(QEvent *event)
{
    if (isThemeChange(event))
        restyle();
    return QPlainTextEdit::event(event);
}

void NoteBodyField::restyle()
{
    setStyleSheet(fieldStyle("QPlainTextEdit"));
    viewport()->setAutoFillBackground(false);
}

// ---- NoteColorRow

NoteColorRow::NoteColorRow(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (int code = 0; code < kNoteColorCount; ++code) {
        ColorDotButton::Options options;
        options.value = code;
        options.colorOfValue = [](int value) { return paletteColorForCode(value); };
        options.diameter = kDot;
        options.ringWidth = 2;
        options.ringColor = ThemeColor(PaletteSlot::textSecondary);
        options.tickSize = 22;
        auto *dot = new ColorDotButton(options, this);
        connect(dot, &TapArea::tapped, this, [this, code] { Q_EMIT chosen(paletteColorForCode(code)); });
        m_dots.push_back(dot);
    }
}

void NoteColorRow::setSelectedColor(const QColor &color)
{
    m_selected = color;
    // rgb() leaves transparency out of the comparison. A colour that is not in the palette leaves
    // every dot without a tick.
    for (int code = 0; code < int(m_dots.size()); ++code)
        m_dots[std::size_t(code)]->setSelected(paletteColorForCode(code).rgb() == color.rgb());
}

int NoteColorRow::perRow(int width) const
{
    // The last dot needs no gap after it, so one gap is added to the width first: 200 gives 208 /
    // 43, which is 4 dots. The lower bound of 1 keeps the divisions by this count off zero.
    return std::clamp((width + kDotGap) / (kDot + kDotGap), 1, kNoteColorCount);
}

int NoteColorRow::heightForWidth(int width) const
{
    // Rounds up to whole rows: eleven dots at 4 to a row take 3 rows, 3 * 35 + 2 * 8 = 121 high.
    const int rows = (kNoteColorCount + perRow(width) - 1) / perRow(width);
    return rows * kDot + (rows - 1) * kDotGap;
}

QSize NoteColorRow::sizeHint() const
{
    return QSize(kNoteColorCount * (kDot + kDotGap) - kDotGap, heightForWidth(kNoteColorCount * (kDot + kDotGap)));
}

void NoteColorRow::resizeEvent(QResizeEvent *)
{
    const int count = perRow(width());
    for (int i = 0; i < int(m_dots.size()); ++i) {
        const int row = i / count;
        // The last row may be shorter and is centred by its own width. At width 200 it holds 3
        // dots, 121 wide, placed at x 125, 82 and 39.
        const int inRow = std::min(count, kNoteColorCount - row * count);
        const int rowWidth = inRow * (kDot + kDotGap) - kDotGap;
        const int column = i % count;
        // Code 0 first on the right, as the row reads.
        const int x = (width() + rowWidth) / 2 - (column + 1) * kDot - column * kDotGap;
        m_dots[std::size_t(i)]->setGeometry(x, row * (kDot + kDotGap), kDot, kDot);
    }
}

// ---- NoteFormColumn

NoteFormColumn::NoteFormColumn(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content)
{
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setAutoFillBackground(false);
    auto *holder = new QWidget;
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    content->setMaximumWidth(kMaxWidth);
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The weight of 100 against 1 on each side gives the content nearly the full width. Once it
    // reaches its maximum, the two stretches share the rest equally and centre it.
    row->addWidget(content, 100);
    row->addStretch(1);
    // setWidget switches the holder's background filling on, so it can only be switched off after
    // this call.
    scroll->setWidget(holder);
    // The scroll area fills its widget: the colour behind is the parent's.
    holder->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void NoteFormColumn::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void NoteFormColumn::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_color);
}

} // namespace dv
