#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace dv {

// What the exports into a file of the documents folder share: the work in short slices
// between which the interface runs, the folder, the file put under its name only when
// whole, the clock the name is made of and the failure message.
class FileExport : public QObject {
    Q_OBJECT
public:
    static constexpr QStringView kFailureText = u"خطایی رخ داده است (کد 102)";
    // Work done between two turns of the event loop, well inside one frame.
    static constexpr int kSliceBudgetMs = 5;

    // The longest stretch the interface waited for the export, for the benchmark.
    qint64 longestSliceMs() const { return m_longestSliceMs; }

    // Tests fix the moment the name is made of and see the failure message.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    void setMessageSink(std::function<void(const QString &)> show) { m_showMessage = std::move(show); }

protected:
    explicit FileExport(QObject *parent);

    // The first slice starts with the export.
    void startSlices() { m_slice.start(); }
    // Lets the interface run once the slice has used its budget; false when the export
    // went meanwhile.
    QCoro::Task<bool> endSliceIfDue();
    // The same at once: before a read that takes most of a slice's budget by itself.
    QCoro::Task<bool> endSlice();
    // Counts the slice so far in the longest one.
    void noteSlice();
    // After a wait for a worker: the interface ran meanwhile.
    void restartSlice() { m_slice.restart(); }

    QDateTime now() const { return m_now(); }
    void showFailure() const;

    // Documents/<name>/, made when missing; nothing when it cannot be made.
    static std::optional<QString> documentsFolder(QStringView name);

private:
    qint64 m_longestSliceMs = 0;
    QElapsedTimer m_slice;
    std::function<QDateTime()> m_now;
    std::function<void(const QString &)> m_showMessage;
};

// The name a file is written under until it is whole.
inline QString partPathOf(const QString &path) { return path + u".part"; }
// Puts the whole part in the file's place, replacing an earlier export of that name;
// false when it cannot, and then no part is left. Any thread.
bool putInPlace(const QString &path);

} // namespace dv
