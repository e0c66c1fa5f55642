#pragma once

#include "store/entities/User.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

class QWidget;

namespace dv {

class AppDialog;

// Who a task is assigned to, or who completed it: the dialog shell 550 wide with a
// scrolling list of people (picture, name, mobile) and, with a description (also an empty
// one), the heading "توضیحات" and the description under them.
class TaskPeopleDialog {
public:
    static constexpr double kWidth = 550;
    static constexpr int kRowHeight = 65;

    static AppDialog *show(QWidget *context, const QString &title, std::vector<User> users,
                           std::optional<QString> description = std::nullopt);
    // The list's height: all it holds, at most 0.6 of the screen.
    static int listHeight(int contentHeight, int screenHeight);
};

} // namespace dv
