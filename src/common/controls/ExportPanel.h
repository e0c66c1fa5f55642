#pragma once

#include "common/theme/ThemeColor.h"

#include <QtCore/QList>
#include <QtCore/QVariantAnimation>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace dv {

class AppButton;
class AppText;

// The bar of an export's progress: the share done filled from the left edge (each
// change animated over 200 ms) under the share's text.
class ExportProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;

    explicit ExportProgressBar(QWidget *parent = nullptr);

    // share is done ÷ total, and may pass 1; the fill stops at the full width.
    void setShare(double share, const QString &text);
    double share() const { return m_target; }
    // The share drawn now, on its way to share().
    double shownShare() const { return m_shown; }
    QString text() const { return m_text; }

    QSize sizeHint() const override { return QSize(200, 34); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_target = 0;
    double m_shown = 0;
    QString m_text;
    QVariantAnimation m_animation;
};

// The body of an export dialog: the animation, then by the export's status its start
// buttons, its progress, or the folder it wrote to and the button that opens what it wrote.
class ExportPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr QStringView kPreparingText = u"در حال آماده سازی اطلاعات";

    struct Action {
        QString label;
        ThemeColor background = QColor(0x0D, 0x47, 0xA1);
        std::function<void()> run;
    };

    // percentText writes a share in percent (12.5 for an eighth).
    ExportPanel(const QString &animationFile, std::function<QString(double)> percentText, QWidget *parent = nullptr);

    void showReady(const QList<Action> &actions);
    // With a total of 0 the share counts as 0.
    void showRunning(qint64 done, qint64 total);
    // folder, when given, is named above the button: where the export put its file.
    void showDone(const Action &action, const QString &folder = {});
    static QString savedInText(const QString &folder);

    QList<AppButton *> buttons() const { return m_buttons; }
    // The line naming the folder; hidden until an export is done.
    AppText *folderText() const { return m_folder; }
    ExportProgressBar *progressBar() const { return m_bar; }
    AppText *preparingText() const { return m_preparing; }

private:
    void clearButtons();
    AppButton *addButton(const Action &action);

    std::function<QString(double)> m_percentText;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_running = nullptr;
    AppText *m_preparing = nullptr;
    ExportProgressBar *m_bar = nullptr;
    AppText *m_folder = nullptr;
    QList<AppButton *> m_buttons;
};

} // namespace dv
