/*
 * Stands in for a real navigator by recording locations in a list and letting each push wait until
 * its own page is closed. A push appends to the stack and suspends on the closed signal; goBack
 * removes the top entry and emits that signal with the depth and the result, which resumes the
 * push. Tests read the stack, the pushed list and the request counter directly.
 */
#pragma once

#include "common/routing/PageNavigator.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <qcoro/qcorosignal.h>

// A navigator that only keeps the pushed locations; the test closes the top page.
class FakeNavigator : public QWidget, public dv::PageNavigator {
    Q_OBJECT
public:
    explicit FakeNavigator(QString initial = QStringLiteral("/"), QWidget *parent = nullptr) : QWidget(parent)
    {
        stack.append(initial);
    }

    QCoro::Task<QVariant> push(QString location) override
    {
        stack.append(location);
        pushed.append(location);
        const int depth = int(stack.size());
        QVariant result;
        // One closing wakes each waiting push, so a push whose depth differs waits again. With
        // pushes at depths 2 and 3, closed(3) ends only the second.
        while (true) {
            const auto [closedDepth, value] = co_await qCoro(this, &FakeNavigator::closed);
            if (closedDepth == depth) {
                result = value;
                break;
            }
        }
        co_return result;
    }
    bool canGoBack() const override { return stack.size() > 1; }
    QCoro::Task<bool> maybeGoBack() override
    {
        ++backRequests;
        if (!canGoBack() || refusesToPop)
            co_return false;
        goBack();
        co_return true;
    }
    void goBack(const QVariant &result = QVariant()) override
    {
        if (!canGoBack())
            return;
        // The depth is taken before the removal, so it equals the one the closed page's push
        // remembered.
        const int depth = int(stack.size());
        stack.removeLast();
        Q_EMIT closed(depth, result);
    }

    QStringList stack;
    QStringList pushed;
    int backRequests = 0;
    bool refusesToPop = false;

Q_SIGNALS:
    void closed(int depth, const QVariant &value);
};
