/*
 * Presents a one-button notice through the app's dialog. The given struct first fills the header
 * options, then moves into shared storage held by both the body builder and the button's handler.
 * A tap closes the route the body belongs to and then calls the action.
 */
#include "files/details/InfoDialog.h"

#include "common/controls/Buttons.h"
#include "common/dialogs/AppDialog.h"
#include "common/dialogs/ModalRoute.h"
#include "common/icons/IconView.h"
#include "common/text/AppText.h"

#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace dv {

AppDialog *InfoDialog::show(InfoDialog dialog, QWidget *context)
{
    if (!context)
        return nullptr;
    AppDialogOptions options;
    options.width = kWidth;
    options.title = dialog.title;
    options.icon = HeaderIcon{dialog.headerIcon.value_or(AppIcon::mdi(QStringLiteral("information")))};
    options.showClose = true;
    options.showSearch = false;
    options.barrierDismissible = true;
    // The title and header icon must be read before this move. Shared ownership keeps the text and
    // the action alive after show has returned.
    auto shared = std::make_shared<InfoDialog>(std::move(dialog));
    options.body = BodyBuilder([shared](QWidget *parent, const Redraw &) -> QWidget * {
        auto *body = new QWidget(parent);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(20);
        if (shared->icon) {
            auto *picture = new IconView(*shared->icon, kIconSize, shared->iconColor, body);
            picture->setFixedSize(int(kIconSize), int(kIconSize));
            column->addWidget(picture, 0, Qt::AlignHCenter);
        }
        column->addWidget(new AppText(shared->text, {.align = Qt::AlignCenter}, body));
        auto *button = new AppButton({.height = kButtonHeight, .label = shared->buttonLabel}, body);
        column->addWidget(button);
        // With the body as context, the connection ends together with the widget. An unset action
        // leaves a button that only closes.
        QObject::connect(button, &TapArea::tapped, body, [body, shared] {
            // The notice goes first; the action may open something of its own.
            if (auto *route = ModalRoute::of(body))
                route->close();
            if (shared->action)
                shared->action();
        });
        return body;
    });
    return AppDialog::present(options, context);
}

} // namespace dv
