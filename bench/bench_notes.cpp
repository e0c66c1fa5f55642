// The notes page at 1700 wide and 900 high, with 300 notes (bodies of one to nine lines,
// for the grid's uneven columns) and 100 tasks in a warm store.
//
//     bench_notes [--quick] [Google Benchmark flags]
//
// "first_paint": the page is made, reads today's notes and the four counts, lays its cards
// out and paints one frame (the run's very first page apart, as first_paint_cold). "tab_switch": a tab row chosen in turn (today's notes, all
// notes, open tasks, done tasks), the list read and laid out and one frame painted.
// "view_toggle": all notes from grid to list and back. "search_keystroke": one character
// typed into, or taken out of, the search over all notes. The holder reads the store on
// the interface thread, so each figure, from the input to the painted frame, is a stall
// of that thread; the goal is one frame, 16 ms (two, 33 ms, for the cold first page). Each is printed as the longest wall time
// and the longest time the thread itself ran (which a busy machine does not lengthen).

#include "BenchArgs.h"
#include "CallgrindSteps.h"

#include "common/controls/TextController.h"
#include "common/theme/AppPalette.h"
#include "notes/NotesTasksPage.h"
#include "platform/KnownFolders.h"
#include "platform/Preferences.h"
#include "repositories/NoteRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/TaskRepository.h"
#include "repositories/UserRepository.h"
#include "shell/SessionManager.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>

#include <qcoro/qcorotask.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

using namespace dv;
using namespace Qt::StringLiterals;

namespace {

constexpr int kNotes = 300;
constexpr int kTasks = 100;
constexpr int kAgents = 5;
constexpr int kWidth = 1700;
constexpr int kHeight = 900;
constexpr double kGoalMs = 16;
// The first page after start shares the two frames of the thread's opening.
constexpr double kColdGoalMs = 33;

bool g_quick = false;
std::unique_ptr<SessionManager> g_session;
qint64 g_now = 0;

const QString kSentences[] = {
    u"تماس با مالک برای هماهنگی بازدید"_s,
    u"پرونده #1024 را برای مشتری بفرستید"_s,
    u"قرارداد اجاره تا پایان هفته تمدید شود؛ مدارک شناسایی همراه باشد."_s,
    u"پیگیری وام مسکن مشتری و ارسال مدارک به بانک"_s,
    u"عکس‌های واحد سعادت‌آباد در پرونده #1187 بارگذاری شود"_s,
    u"جلسه با سرمایه‌گذار پروژه جردن ساعت ده صبح"_s,
    u"قیمت فایل‌های فروش منطقه ۱ بازبینی شود"_s,
};

QString bodyOf(std::mt19937 &random)
{
    QString body;
    const int sentences = 1 + int(random() % 6);
    for (int i = 0; i < sentences; ++i) {
        if (i > 0)
            body += random() % 3 == 0 ? u"\r\n"_s : u" "_s;
        body += kSentences[random() % std::size(kSentences)];
    }
    return body;
}

void seed()
{
    LocalStore &hub = g_session->store();
    auto users = ServiceLocator::get<UserRepository>(hub);
    User owner;
    owner.serverId = u"acc-owner"_s;
    owner.fullName = u"مهدی رحیمی"_s;
    owner.mobile = u"09120000001"_s;
    owner.userType = UserType::user;
    owner.current = true;
    owner.loggedIn = true;
    users->save(owner);
    std::vector<User> agents;
    for (int i = 0; i < kAgents; ++i) {
        User agent;
        agent.serverId = u"acc-agent-"_s + QString::number(i);
        agent.fullName = u"مشاور شماره "_s + QString::number(i + 1);
        agent.mobile = u"0912000001"_s + QString::number(i);
        agent.userType = UserType::agent;
        agent.agentType = AgentType::agent;
        agent.parent.setTarget(owner);
        users->save(agent);
        agents.push_back(agent);
    }
    hub.reloadCurrentUser();

    std::mt19937 random(58);
    const QDate today = QDateTime::fromMSecsSinceEpoch(g_now).date();
    auto notes = ServiceLocator::get<NoteRepository>(hub);
    for (int i = 0; i < kNotes; ++i) {
        Note note;
        note.serverId = u"n-"_s + QString::number(i);
        note.userServerId = owner.serverId;
        note.title = u"یادداشت "_s + QString::number(i + 1);
        note.body = bodyOf(random);
        note.color = QString::fromLatin1(i % 4 == 0 ? "#ffcdd2" : i % 4 == 1 ? "#afccdc" : i % 4 == 2 ? "#E57373" : "#b2dfd5");
        // One in ten due today, one in six without a reminder, the rest over two months.
        if (i % 10 == 0)
            note.alarmDate = QDateTime(today, QTime(8 + i % 14, (i * 7) % 60)).toMSecsSinceEpoch();
        else if (i % 6 != 0)
            note.alarmDate = QDateTime(today.addDays(int(random() % 60) - 30), QTime(9, 0)).toMSecsSinceEpoch();
        notes->put(note);
    }
    auto tasks = ServiceLocator::get<TaskRepository>(hub);
    for (int i = 0; i < kTasks; ++i) {
        Task task;
        task.serverId = u"t-"_s + QString::number(i);
        task.title = u"وظیفه "_s + QString::number(i + 1);
        task.body = bodyOf(random);
        task.color = u"#e2f6d3"_s;
        task.user.setTargetId(owner.id);
        task.create = g_now - qint64(i) * 3600000;
        task.isDone = i % 5 >= 3;
        if (task.isDone) {
            task.endDate = task.create + 1800000;
            task.description = u"انجام شد"_s;
            task.completedBy.setTarget(agents[std::size_t(i % kAgents)]);
        }
        for (int a = 0; a <= i % 3; ++a)
            task.assignedTo.add(agents[std::size_t((i + a) % kAgents)]);
        tasks->put(task);
    }
}

void paintFrame(QWidget &page, QImage &frame)
{
    frame.fill(Qt::white);
    page.render(&frame);
}

// The interface thread's own time, which the other processes of a busy machine do not
// lengthen.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Longest {
    double wallMs = 0;
    double threadMs = 0;
    std::vector<double> threadSamples;
};
std::map<std::string, Longest> g_longest;

// Times one input with its frame: wall time for the benchmark, both kept for the summary.
template <class Step>
void timeOnce(benchmark::State &run, const char *name, Step step)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadMs();
    bench::measuredStepBegins();
    step();
    bench::measuredStepEnds();
    const double wall = double(timer.nsecsElapsed()) / 1e6;
    Longest &longest = g_longest[name];
    longest.wallMs = std::max(longest.wallMs, wall);
    longest.threadMs = std::max(longest.threadMs, threadMs() - cpu);
    longest.threadSamples.push_back(threadMs() - cpu);
    run.SetIterationTime(wall / 1e3);
}

// Runs the step, timed with its frame, once per round.
template <class Step>
void timeRounds(benchmark::State &run, const char *name, QWidget &page, Step step)
{
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // The page has been on screen before the input comes.
    paintFrame(page, frame);
    QCoreApplication::processEvents();
    int round = 0;
    for (auto _ : run) {
        timeOnce(run, name, [&] {
            step(round++);
            paintFrame(page, frame);
        });
        // What the event loop does between two inputs: the placing's later slices, the
        // fades, deferred deletes.
        QCoreApplication::processEvents();
    }
}

std::unique_ptr<NotesTasksPage> openPage()
{
    auto page = std::make_unique<NotesTasksPage>(*g_session, nullptr, [] { return g_now; });
    page->resize(kWidth, kHeight);
    page->show();
    return page;
}

void firstPaint(benchmark::State &run)
{
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : run) {
        std::unique_ptr<NotesTasksPage> page;
        timeOnce(run, "first_paint", [&] {
            page = openPage();
            paintFrame(*page, frame);
        });
        page.reset();
        QCoreApplication::processEvents();
    }
    bench::measuredCaseEnds("first_paint");
}

void tabSwitch(benchmark::State &run)
{
    auto page = openPage();
    const int tabs[][2] = {{0, 1}, {1, 0}, {1, 1}, {0, 0}};
    timeRounds(run, "tab_switch", *page, [&](int round) {
        const auto &tab = tabs[round % 4];
        page->bloc().add(NotesTasksTabChosen{tab[0], tab[1]});
    });
    bench::measuredCaseEnds("tab_switch");
}

void viewToggle(benchmark::State &run)
{
    auto page = openPage();
    page->bloc().add(NotesTasksTabChosen{0, 1});
    timeRounds(run, "view_toggle", *page, [&](int) { page->bloc().add(NotesTasksViewToggled{}); });
    bench::measuredCaseEnds("view_toggle");
}

void searchKeystroke(benchmark::State &run)
{
    auto page = openPage();
    page->bloc().add(NotesTasksTabChosen{0, 1});
    const QString texts[] = {u"تماس"_s, u"تماس "_s, u"تماس ب"_s, u"تماس "_s};
    timeRounds(run, "search_keystroke", *page, [&](int round) {
        page->bloc().state().searchController->setText(texts[round % 4]);
        page->bloc().add(NotesTasksSearchChanged{});
    });
    bench::measuredCaseEnds("search_keystroke");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_quick = initializeBenchmark(argc, argv);
    QTemporaryDir folder;
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, folder.filePath(u"support"_s));
    KnownFolders::setOverride(KnownFolders::Kind::temporary, folder.filePath(u"tmp"_s));
    Preferences::instance().reload();
    loadPaletteColors();
    QApplication::setLayoutDirection(Qt::RightToLeft);
    g_now = QDateTime(QDate::currentDate(), QTime(12, 0)).toMSecsSinceEpoch();

    // No server answers here: the page reads the store only.
    g_session = std::make_unique<SessionManager>(SessionManager::Handlers{}, u"http://127.0.0.1:9/"_s);
    QCoro::waitFor(g_session->start(DeviceRecord()));
    g_session->store().reset();
    seed();

    // The first page of a run loads its fonts and draws its glyphs for the first time:
    // timed apart, as "first_paint_cold"; the rounds then find them warm, as a page
    // opened after the home does.
    {
        QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadMs();
        bench::measuredStepBegins();
        auto page = openPage();
        paintFrame(*page, frame);
        bench::measuredStepEnds();
        const double thread = threadMs() - cpu;
        g_longest["first_paint_cold"] = {double(timer.nsecsElapsed()) / 1e6, thread, {thread}};
        bench::measuredCaseEnds("first_paint_cold");
    }
    QCoreApplication::processEvents();

    const int rounds = g_quick ? 4 : 40;
    const std::pair<const char *, void (*)(benchmark::State &)> cases[] = {
        {"notes/first_paint", &firstPaint},
        {"notes/tab_switch", &tabSwitch},
        {"notes/view_toggle", &viewToggle},
        {"notes/search_keystroke", &searchKeystroke},
    };
    for (const auto &[name, body] : cases)
        benchmark::RegisterBenchmark(name, body)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(rounds);
    benchmark::RunSpecifiedBenchmarks();

    for (auto &[name, longest] : g_longest) {
        std::vector<double> &samples = longest.threadSamples;
        std::sort(samples.begin(), samples.end());
        const double median = samples.empty() ? longest.threadMs : samples[samples.size() / 2];
        const double goal = name == "first_paint_cold" ? kColdGoalMs : kGoalMs;
        std::printf("notes %s longest_ms=%.1f thread_longest_ms=%.1f thread_median_ms=%.1f goal_ms=%.0f %s\n",
                    name.c_str(), longest.wallMs, longest.threadMs, median, goal,
                    longest.threadMs <= goal ? "met" : "missed");
    }
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("load average %.1f while measured\n", load[0]);
    g_session.reset();
    return 0;
}
