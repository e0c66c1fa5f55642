#pragma once

#include <QtCore/QString>

#include <functional>

class QWidget;

namespace dv {

// Hands a text to the system. The desktop has no share sheet: the text goes to the
// clipboard, so that the user can paste it anywhere. An empty text shares nothing.
class TextShare {
public:
    using Handler = std::function<void(const QString &text)>;
    // Tests replace the system's handler; an empty handler restores it.
    static void setHandler(Handler handler);
    static void share(const QString &text);
};

void shareText(const QString &text);

// Copies the text with the usual message and then shares it; with copyFirst off it only
// shares it.
void copyText(const QString &text, QWidget *context, bool copyFirst = true);

} // namespace dv
