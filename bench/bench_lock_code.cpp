// The app lock's code check, slow on purpose (Argon2id through libsodium).
//
//     bench_lock_code [--quick] [Google Benchmark flags]
//
// "check": one comparison of a typed code with the stored hash, on one core; the goal is
// 500 ms. "screen": the lock screen gets its fourth character and checks it on a worker
// thread, while a timer of 1 ms on the interface thread measures the longest time that
// thread was held from the typed character until the answer; the goal is 16 ms (one frame).
// The longest hold is printed with the thread's own processor time in it: a hold with
// little of it was the machine's load taking the core, not the screen's work.
//
// The code is typed once the first box has the keyboard, as in the app, where no key can
// reach the boxes earlier: the lock's entrance is over by then. The answer is awaited in
// an event loop that sleeps between events: a loop of processEvents() never sleeps and
// would take a core from the worker it waits for.

#include "BenchArgs.h"

#include "common/controls/CodeBoxRow.h"
#include "common/dialogs/AppDialog.h"
#include "common/theme/AppPalette.h"
#include "platform/LockCodeHash.h"
#include "settings/lock/AppLockScreen.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace dv;
using namespace Qt::StringLiterals;

namespace {

QString g_hash;
double g_checkWorstMs = 0;
double g_stallWorstMs = 0;
double g_stallWorstCpuMs = 0;

// The processor time of this thread in ms: a stretch's own work, without the waits.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the interface thread's event loop, asleep between events, until `done` holds;
// false when it did not within `limitMs`.
template<typename Done>
bool runUntil(Done done, int limitMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

void check(benchmark::State &state)
{
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(LockCodeHash::matches(u"1357"_s, g_hash));
        g_checkWorstMs = std::max(g_checkWorstMs, timer.nsecsElapsed() / 1e6);
    }
}

void screen(benchmark::State &state)
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    for (auto _ : state) {
        AppLockScreenOptions options;
        options.codeHash = g_hash;
        AppDialog *dialog = AppLockScreen::present(std::move(options), &window);
        AppLockScreen *lock = AppLockScreen::of(dialog);
        if (!runUntil([&] { return lock->isAncestorOf(window.focusWidget()); }, 5000)) {
            state.SkipWithError("the lock's first box never took the keyboard");
            delete dialog;
            break;
        }
        for (int i = 0; i < 3; ++i)
            lock->input()->setText(i, QString::number(i));
        double worst = 0;
        double worstCpu = 0;
        QElapsedTimer sinceTick;
        double cpuAtTick = 0;
        const auto tick = [&] {
            const double held = sinceTick.nsecsElapsed() / 1e6;
            const double cpu = threadCpuMs();
            if (held > worst) {
                worst = held;
                worstCpu = cpu - cpuAtTick;
            }
            sinceTick.restart();
            cpuAtTick = cpu;
        };
        QTimer ticks;
        ticks.setInterval(1);
        QObject::connect(&ticks, &QTimer::timeout, tick);
        ticks.start();
        sinceTick.start();
        cpuAtTick = threadCpuMs();
        // The fourth character: a wrong code, so that the screen stays for the next round.
        lock->input()->setText(3, u"9"_s);
        tick();
        if (!runUntil([&] { return !lock->isChecking(); }, 10000))
            state.SkipWithError("the code check never answered");
        tick();
        ticks.stop();
        if (worst > g_stallWorstMs) {
            g_stallWorstMs = worst;
            g_stallWorstCpuMs = worstCpu;
        }
        state.counters["held_ms"] = worst;
        state.counters["held_cpu_ms"] = worstCpu;
        delete dialog;
        QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool quick = initializeBenchmark(argc, argv);
    loadPaletteColors();
    g_hash = LockCodeHash::hash(u"1357"_s);
    const int rounds = quick ? 3 : 20;
    benchmark::RegisterBenchmark("lock_code/check", check)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds);
    benchmark::RegisterBenchmark("lock_code/screen", screen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds);
    benchmark::RunSpecifiedBenchmarks();
    double load[1] = {0};
    getloadavg(load, 1);
    const auto verdict = [](double figure, double goal) { return figure <= goal ? "met" : "missed"; };
    std::printf("lock code check: longest %.1f ms, goal 500 ms on one core: %s; load average %.1f while measured\n",
                g_checkWorstMs, verdict(g_checkWorstMs, 500), load[0]);
    std::printf("interface thread held at most %.1f ms while a code was checked (%.1f ms of it its own work), "
                "goal 16 ms: %s; load average %.1f while measured\n",
                g_stallWorstMs, g_stallWorstCpuMs, verdict(g_stallWorstMs, 16), load[0]);
    benchmark::Shutdown();
    return 0;
}
