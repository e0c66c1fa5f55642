#pragma once

#include "common/dialogs/AppDialog.h"

#include <QtWidgets/QAbstractButton>

class QVBoxLayout;

namespace dv {

class AppText;

// A confirmation or choice rising from the bottom: an optional animation, the
// title, the message and one to three buttons. A button closes the sheet and
// runs its action once the sheet has gone.
struct MessageSheet {
    QString title;
    QString message;
    QString firstLabel;
    QString secondLabel;
    QString thirdLabel;
    bool showFirst = true;
    bool showSecond = false;
    bool showThird = false;
    bool dismissible = true;
    AppIcon firstIcon;
    AppIcon secondIcon;
    AppIcon thirdIcon;
    std::function<void()> firstAction;
    std::function<void()> secondAction;
    std::function<void()> thirdAction;
    std::optional<QString> animationFile;

    // The common question before a destructive action.
    static MessageSheet confirmation(QString message, std::function<void()> onYes, std::optional<QString> animation = {});
};

// The shown message sheet.
class MessageSheetRoute : public SheetRoute {
    Q_OBJECT
public:
    static MessageSheetRoute *present(MessageSheet sheet, QWidget *context);
    const MessageSheet &sheet() const { return m_sheet; }
    QList<QAbstractButton *> buttons() const { return m_buttons; }
    QWidget *animationArea() const { return m_animation; }

private:
    MessageSheetRoute(MessageSheet sheet, QWidget *context);
    MessageSheet m_sheet;
    QList<QAbstractButton *> m_buttons;
    QWidget *m_animation = nullptr;
};

QCoro::Task<> showMessageSheet(MessageSheet sheet, QWidget *context);

// The options of the bottom sheet; callbacks compare by identity.
struct AppBottomSheetOptions {
    QString title;
    SharedCallback<void()> onClose;
    BodyBuilder body;
    SharedCallback<QWidget *(QWidget *parent)> leading;
    bool operator==(const AppBottomSheetOptions &) const = default;
};

// A frame rising from the bottom with a title bar (leading element, title,
// "بازگشت") over the caller's body.
class AppBottomSheet : public SheetRoute {
    Q_OBJECT
public:
    static AppBottomSheet *present(const AppBottomSheetOptions &options, QWidget *context);
    const AppBottomSheetOptions &options() const { return m_options; }
    QAbstractButton *backControl() const { return m_back; }
    QWidget *body() const { return m_body; }
    void redraw();

private:
    AppBottomSheet(const AppBottomSheetOptions &options, QWidget *context);
    void buildBody();
    AppBottomSheetOptions m_options;
    QAbstractButton *m_back = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_column = nullptr;
};

QCoro::Task<> showAppBottomSheet(AppBottomSheetOptions options, QWidget *context);

} // namespace dv
