#pragma once

#include <QtCore/QString>

#include <optional>

namespace dv {

// The look of the file cards: ten shades of one colour scale, text colours, sizes and layout.
struct FileItemTemplate {
    qint64 id = 0;
    QString shade50 = QStringLiteral("#e3f2fd");
    QString shade100 = QStringLiteral("#bbdefb");
    QString shade200 = QStringLiteral("#90caf9");
    QString shade300 = QStringLiteral("#64b5f6");
    QString shade400 = QStringLiteral("#42a5f5");
    QString shade500 = QStringLiteral("#2196f3");
    QString shade600 = QStringLiteral("#1e88e5");
    QString shade700 = QStringLiteral("#1976d2");
    QString shade800 = QStringLiteral("#1565c0");
    QString shade900 = QStringLiteral("#0d47a1");
    QString textColor = QStringLiteral("#000000");
    QString titleColor = QStringLiteral("#626365");
    qint64 titleTextSize = 14;
    qint64 valueTextSize = 16;
    qint64 cornerRadius = 10;
    bool isRow = false;
    bool marquee = true;
};

} // namespace dv
