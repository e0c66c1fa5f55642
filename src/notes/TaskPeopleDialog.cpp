/*
 * Builds a dialog of fixed width that lists people in a scrolling column and, when a description
 * is given, puts that text centred under them. show() only fills in the options; the body is a
 * callback that owns the users and builds the widgets under the parent it is handed. The callback
 * measures the finished column and passes its height through listHeight(), so a short list gets
 * just the height it needs and a long one scrolls.
 */
#include "notes/TaskPeopleDialog.h"

#include "common/dialogs/AppDialog.h"
#include "common/media/AppImage.h"
#include "common/text/AppText.h"
#include "common/theme/AppPalette.h"
#include "notes/NotesTexts.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace dv {

namespace {

// The row has no parent here; adding it to the list's layout gives it one. A missing name or
// mobile becomes an empty text, and the stretches above and below keep the two lines in the middle
// of the row.
QWidget *personRow(const User &user)
{
    auto *row = new QWidget;
    row->setFixedHeight(TaskPeopleDialog::kRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(15, 0, 15, 0);
    layout->setSpacing(15);
    layout->addWidget(AppImage::avatar(profileImageUrlOrDefault(&user), 50, 50));
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addStretch();
    column->addWidget(new AppText(user.fullName.value_or(QString()), {.size = 20, .maxLines = 1}));
    column->addWidget(new AppText(user.mobile.value_or(QString()),
                                  {.color = ThemeColor(PaletteSlot::textSecondary), .size = 16, .maxLines = 1}));
    column->addStretch();
    layout->addLayout(column, 1);
    return row;
}

} // namespace

int TaskPeopleDialog::listHeight(int contentHeight, int screenHeight)
{
    // The product is cut to a whole number. On a screen 1080 high the limit is 648: nine rows
    // (585) keep their height, ten (650) are cut to 648 and scroll.
    return std::min(contentHeight, int(screenHeight * 0.6));
}

AppDialog *TaskPeopleDialog::show(QWidget *context, const QString &title, std::vector<User> users,
                                  std::optional<QString> description)
{
    AppDialogOptions options;
    options.width = kWidth;
    options.title = title;
    options.icon = HeaderIcon{AppIcon::mdi(u"accountGroup"_s)};
    options.body = BodyBuilder([users = std::move(users), description](QWidget *parent, const Redraw &) -> QWidget * {
        auto *scroll = new QScrollArea(parent);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *list = new QWidget;
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (const User &user : users)
            column->addWidget(personRow(user));
        if (description) {
            column->addSpacing(15);
            column->addWidget(new AppText(notes_texts::kDescription.toString(), {.size = 22, .align = Qt::AlignHCenter}));
            column->addSpacing(15);
            auto *text = new AppText(*description, {.size = 18, .align = Qt::AlignHCenter, .padding = QMargins(25, 0, 25, 20)});
            column->addWidget(text);
        }
        // The stretch takes spare height, so the rows stay at the top when the column is resized
        // taller than its content.
        column->addStretch();
        scroll->setWidget(list);
        // The scroll area fills its widget: the colour behind is the parent's.
        list->setAutoFillBackground(false);
        scroll->viewport()->setAutoFillBackground(false);
        const QScreen *screen = QGuiApplication::primaryScreen();
        // The wrapped description's height depends on the width the dialog gives it (10 each side).
        const int width = int(kWidth) - 20;
        const int content = list->hasHeightForWidth() ? list->heightForWidth(width) : list->sizeHint().height();
        // Without a primary screen the limit is worked out from a height of 900.
        scroll->setFixedHeight(listHeight(content, screen ? screen->size().height() : 900));
        return scroll;
    });
    return AppDialog::present(options, context);
}

} // namespace dv
