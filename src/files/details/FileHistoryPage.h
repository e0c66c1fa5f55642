#pragma once

#include "common/state/Bloc.h"
#include "common/state/Equality.h"
#include "common/state/ScreenStatuses.h"
#include "files/details/FileDetailsBloc.h"
#include "services/files/FileLogEntry.h"

#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QWidget>

#include <vector>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace dv {

struct RouteRequest;


struct FileLogsState {
    StateIdentity identity;
    FileLogStatus status = FileLogStatus::open;
    std::vector<FileLogEntry> entries;
    bool loading = true;
    bool operator==(const FileLogsState &other) const { return identity == other.identity; }
};

// The route's argument text: {"file_id": the file's server id}.
struct FileLogsLoadEvent { QString argument; };

// Reads a file's history from the server once; nothing of it is stored.
class FileLogsBloc : public Bloc<FileLogsState> {
    Q_OBJECT
public:
    explicit FileLogsBloc(FileDetailsServices services, QObject *parent = nullptr);

private:
    QCoro::Task<> onLoad(FileLogsLoadEvent event);

    FileService m_files;
};

// Server HTML shown as rich text that reaches nothing by itself: no picture, style
// sheet or other resource is loaded from anywhere, and a link opens only when it is
// tapped and only for http and https addresses.
class RestrictedRichText : public QTextBrowser {
    Q_OBJECT
public:
    explicit RestrictedRichText(const QString &html, QWidget *parent = nullptr);
    QVariant loadResource(int type, const QUrl &name) override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    // A link the user tapped that may be opened; the page hands it to the system.
    void linkOpened(const QUrl &url);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void restyle();

    QString m_html;
};

// The history of one file (route file_log): one card per entry with its HTML text, a
// sad box when there is none or the server could not be asked.
class FileHistoryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 700;
    static constexpr QStringView kTitle = u"تاریخچه فایل";
    static constexpr QStringView kEmptyText = u"هیچ تاریخچه ای از تغییرات انجام شده بر روی این فایل در دسترس نیست!";

    FileHistoryPage(FileDetailsServices services, const QString &argument, QWidget *parent = nullptr);

    const FileLogsBloc &bloc() const { return *m_bloc; }
    // The cards' texts, in order (tests and pictures).
    QList<RestrictedRichText *> entryTexts() const;
    bool showsEmptyBox() const;
    bool showsProgress() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void draw(const FileLogsState &state);
    void placeColumn();

    FileLogsBloc *m_bloc;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_cards = nullptr;
};

QWidget *buildFileHistoryPage(const RouteRequest &request, QWidget *parent);

} // namespace dv
