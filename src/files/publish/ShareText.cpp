/*
 * Sends a text to a replaceable handler, or to the clipboard when none is set; copyText() can copy
 * with a message first and share from the callback.
 */
#include "files/publish/ShareText.h"

#include "common/messages/AppToast.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace dv {

namespace {
TextShare::Handler &handler()
{
    // Created at first use, so it is ready however early setHandler() is called.
    static TextShare::Handler current;
    return current;
}
} // namespace

void TextShare::setHandler(Handler next) { handler() = std::move(next); }

void TextShare::share(const QString &text)
{
    if (text.isEmpty())
        return;
    if (handler()) {
        handler()(text);
        return;
    }
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void shareText(const QString &text) { TextShare::share(text); }

void copyText(const QString &text, QWidget *context, bool copyFirst)
{
    if (!copyFirst) {
        shareText(text);
        return;
    }
    copyToClipboard(text, context, [text] { shareText(text); });
}

} // namespace dv
