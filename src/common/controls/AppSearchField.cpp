/*
 * Dresses a QLineEdit as a rounded search box and keeps its text in step with a TextController.
 * The user's edits go to the controller first and then out as changed(); a text set on the
 * controller comes back into the line edit without that signal. Colours are taken from the theme
 * in restyle() and while painting.
 */
#include "AppSearchField.h"

#include "common/controls/TapArea.h"
#include "common/controls/TextController.h"
#include "common/icons/AppIcon.h"
#include "common/text/AppFont.h"
#include "common/theme/ThemeChange.h"

#include <QtGui/QPainter>

namespace dv {

void applyKeyboardType(QWidget *field, KeyboardType type)
{
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (type) {
    case KeyboardType::text: hints = Qt::ImhNone; break;
    case KeyboardType::multiline: hints = Qt::ImhMultiLine; break;
    case KeyboardType::number: hints = Qt::ImhFormattedNumbersOnly; break;
    case KeyboardType::phone: hints = Qt::ImhDialableCharactersOnly; break;
    case KeyboardType::email: hints = Qt::ImhEmailCharactersOnly; break;
    case KeyboardType::url: hints = Qt::ImhUrlCharactersOnly; break;
    }
    // Replaces the whole set of hints, so nothing of an earlier keyboard type remains.
    field->setInputMethodHints(hints);
}

namespace {
// The clear button of the search field.
class ClearButton : public TapArea {
public:
    // Taking no focus, the button leaves the caret in the field when it is pressed.
    explicit ClearButton(QWidget *parent) : TapArea(parent) { setFixedSize(35, 35); setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        AppIcon::mdi(QStringLiteral("close")).paint(painter, QRectF(rect()), 16, AppPalette::textSecondary());
    }
};
} // namespace

AppSearchField::AppSearchField(Options options, QWidget *parent) : QLineEdit(parent), m_options(std::move(options))
{
    setMaxLength(50);
    setAlignment(Qt::AlignCenter);
    setPlaceholderText(m_options.hint);
    setFont(appFont(m_options.fontSize));
    setFrame(false);
    applyKeyboardType(this, m_options.keyboard);
    auto *clear = new ClearButton(this);
    connect(clear, &TapArea::tapped, this, [this] { clearText(); });
    m_clear = clear;
    m_clear->hide();
    // This also runs for texts set by code, which is why changed() is not sent from here.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        if (m_controller)
            m_controller->setText(text);
    });
    // QLineEdit reports an edit before its textChanged, so the controller takes the
    // text here first: whoever reads it on changed() reads what the user sees.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_controller)
            m_controller->setText(text);
        Q_EMIT changed(text);
    });
    // Bound after the connections above, so that a controller already holding text brings up the
    // clear button through textChanged.
    bindController(m_options.controller);
    connect(this, &QLineEdit::returnPressed, this, [this] { Q_EMIT submitted(text()); });
    restyle();
}

bool AppSearchField::event(QEvent *event)
{
    if (isThemeChange(event))
        restyle();
    return QLineEdit::event(event);
}

void AppSearchField::setConfiguration(Options options)
{
    m_options = std::move(options);
    setPlaceholderText(m_options.hint);
    setFont(appFont(m_options.fontSize));
    applyKeyboardType(this, m_options.keyboard);
    bindController(m_options.controller);
    restyle();
}

void AppSearchField::bindController(TextController *controller)
{
    if (!controller) {
        // Made with the text the field holds at that moment, so a first switch to it loses
        // nothing.
        if (!m_ownController)
            m_ownController = new TextController(text(), this);
        controller = m_ownController;
    }
    if (controller == m_controller)
        return;
    // The old controller must stop writing into the field before the new one takes over.
    disconnect(m_controllerLink);
    m_controller = controller;
    m_controllerLink = connect(controller, &TextController::textChanged, this, [this](const QString &value) {
        // An edit passed to the controller comes back here with the same value. Setting it again
        // would throw the caret to the end while the user types in the middle.
        if (value != text())
            setText(value);
    });
    // The controller's text wins over the field's: with "a" in the field and "b" in the
    // controller, the field turns to "b". The field's own controller thus brings back the text it
    // last held.
    if (controller->text() != text())
        setText(controller->text());
}

bool AppSearchField::showsClearButton() const
{
    return !text().isEmpty();
}

void AppSearchField::clearText()
{
    clear();
    m_clear->hide();
    // clear() changes the text by code, which raises textChanged but not textEdited, so both
    // signals are sent by hand.
    Q_EMIT changed(QString());
    Q_EMIT submitted(QString());
    update();
}

QSize AppSearchField::sizeHint() const
{
    // At least 50 high; a font 36 high gives 56.
    return QSize(300, std::max(50, QFontMetrics(font()).height() + 20));
}

void AppSearchField::restyle()
{
    QPalette p = palette();
    p.setColor(QPalette::Text, AppPalette::text());
    p.setColor(QPalette::PlaceholderText, AppPalette::textSecondary());
    // A transparent base keeps QLineEdit from covering the box that paintEvent() draws beneath the
    // text.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Highlight, QColor(0x21, 0x96, 0xF3));
    setPalette(p);
    // Equal on both sides, though the button sits only on the left, so that centred text stays in
    // the middle of the box.
    setTextMargins(40, 0, 40, 0);
    update();
}

void AppSearchField::paintEvent(QPaintEvent *event)
{
    {
        // This painter has to end before QLineEdit opens its own on the same widget, hence the
        // inner block.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = m_options.fill ? m_options.fill->resolve() : AppPalette::tint();
        // Half a pixel inwards, the outline of width 1 falls on whole pixels and stays inside the
        // widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(fill);
        // Without focus the outline has the fill's colour, so the box keeps its size when focus
        // comes and goes.
        painter.setPen(QPen(hasFocus() ? QColor(0x21, 0x96, 0xF3) : fill, 1));
        painter.drawRoundedRect(box, 25, 25);
    }
    QLineEdit::paintEvent(event);
}

void AppSearchField::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    m_clear->move(15, (height() - m_clear->height()) / 2);
}

void AppSearchField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // The outline's colour depends on the focus, so it has to be drawn again.
    update();
}

void AppSearchField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    update();
}

} // namespace dv
