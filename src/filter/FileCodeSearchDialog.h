#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class QWidget;

namespace dv {

class AppButton;
class AppDialog;
class AppTextField;

// The search by file code ("کد فایل": the number the system gives a file) or by the
// identifier the agent typed ("شناسه فایل"). By code it opens that file's details, by
// identifier the list of every file carrying it; it also leads to the filter page. The
// dialog stays open under the page it opens.
class FileCodeSearchDialog {
public:
    enum class Mode { byCode, byIdentifier };

    static constexpr QStringView kTitle = u"جستجو";

    // Opens the dialog over the context's window with the rights of the signed-in account.
    static AppDialog *show(QWidget *context);

    // What the open dialog shows; these follow each redraw of its body.
    struct Parts {
        AppButton *codeMode = nullptr;
        AppButton *identifierMode = nullptr;
        AppTextField *field = nullptr;
        AppButton *find = nullptr;
        AppButton *advanced = nullptr;
    };
    static Parts partsOf(AppDialog *dialog);
    static Mode modeOf(AppDialog *dialog);
};

} // namespace dv
