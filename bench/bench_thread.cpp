// A file's note thread of 2 000 notes (200 of them with a "#code#" file card, 100 voice
// notes) on its page, 1700 wide and 900 high.
//
//     bench_thread [--quick] [--cold] [Google Benchmark flags]
//
// The program starts as the application does (its bundled fonts, its memory settings), and
// before the rounds it draws one page of the application's frame, a header bar with a
// title and an icon, as the window has drawn pages before any thread can be opened: the
// process's own start (the font database, the icon table, the first glyphs of the
// application's font) belongs to the application's start, not to the thread's. The
// thread's own first opening (its fonts and glyphs, its rows' first layout) is the first
// round, under the goal. --cold leaves that page out, so that the first round also pays
// the process's start.
//
// "open": the page is made, which sends the load event; the holder reads the notes from
// the store and publishes, the thread builds the rows in view, and the page paints its
// first frame. All of it runs on the interface thread without a wait, so the whole is
// one stall. "scroll": the thread moves up by one screen, builds the rows that came into
// view, drops the others and paints. Each prints its longest stall beside the mean; the
// goal is two frames (33 ms) for the opening and one (16 ms) per scroll step.
// "conversation/open": the thread of a conversation page with 1 000 messages (texts,
// every tenth a voice note and every seventh a picture) as the conversation's holder
// builds them, given to the thread and painted, under the same goal as the opening.

#include "BenchArgs.h"
#include "CallgrindSteps.h"

#include "common/AppFonts.h"
#include "common/desktop/AppGlobals.h"
#include "common/frames/PageFrame.h"
#include "common/frames/PageScaffold.h"
#include "common/icons/AppIcon.h"
#include "common/state/PageEventRegistry.h"
#include "common/theme/AppPalette.h"
#include "messages/chat/ConversationStateHolder.h"
#include "messages/filenotes/FileNotesPage.h"
#include "messages/thread/AudioRecorder.h"
#include "messages/thread/ChatListView.h"
#include "messages/thread/MessageThread.h"
#include "platform/KnownFolders.h"
#include "platform/MemoryReturn.h"
#include "repositories/FileNoteRepository.h"
#include "repositories/FileRepository.h"
#include "repositories/ServiceLocator.h"
#include "repositories/UserRepository.h"
#include "server/ApiSession.h"
#include "store/LocalStore.h"
#include "store/entities/Settings.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace dv;
using namespace Qt::StringLiterals;
namespace json = boost::json;

namespace {

constexpr int kNotes = 2000;
constexpr int kCards = 200;
constexpr int kVoices = 100;
constexpr int kWidth = 1700;
constexpr int kHeight = 900;

QTemporaryDir *g_folder = nullptr;
std::unique_ptr<LocalStore> g_hub;
std::unique_ptr<ApiSession> g_session;
std::shared_ptr<Settings> g_settings;
PageEventRegistry g_bus;
qint64 g_threadFile = 0;
double g_openWorstMs = 0;
double g_scrollWorstMs = 0;
double g_conversationWorstMs = 0;
constexpr int kConversationMessages = 1000;

// A microphone that is never asked for anything here.
class NoRecorder : public AudioRecorder {
public:
    QStringList inputDevices() override { return {}; }
    QCoro::Task<bool> start(QString, RecordingFormat) override { co_return false; }
    bool isRecording() const override { return false; }
    QCoro::Task<std::optional<QString>> stop() override { co_return std::nullopt; }
};
NoRecorder *g_recorder = nullptr;

void setUp()
{
    g_folder = new QTemporaryDir();
    KnownFolders::setOverride(KnownFolders::Kind::applicationSupport, g_folder->path() + u"/support"_s);
    g_hub = std::make_unique<LocalStore>(makeRepositories);
    g_hub->open();
    g_session = std::make_unique<ApiSession>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    g_settings = std::make_shared<Settings>();
    g_settings->chatColor = 4;

    const auto users = ServiceLocator::get<UserRepository>(*g_hub);
    User owner;
    owner.serverId = u"u-aftab"_s;
    owner.fullName = u"املاک آفتاب"_s;
    owner.userType = UserType::user;
    owner.current = true;
    users->save(owner);
    User agent;
    agent.serverId = u"a-reza"_s;
    agent.fullName = u"رضا محمدی"_s;
    agent.userType = UserType::agent;
    agent.parent.setTargetId(owner.id);
    users->save(agent);

    // The files the cards name, and the file of the thread.
    std::vector<File> files;
    for (int i = 0; i <= kCards; ++i) {
        File file;
        file.serverId = u"f-"_s + QString::number(i);
        file.autoCode = 1000 + i;
        file.tradeType = 1 + i % 2;
        file.propertyType = 50;
        file.label = i % 7;
        file.area = 90 + i % 50;
        file.room = 1 + i % 4;
        file.price1 = 45000000 + i;
        file.date = 1700000000000 - qint64(i) * 3600000;
        file.user.setTargetId(owner.id);
        files.push_back(std::move(file));
    }
    ServiceLocator::get<FileRepository>(*g_hub)->putMany(files);
    const auto thread = ServiceLocator::get<FileRepository>(*g_hub)->findByServerId(u"f-0"_s);
    g_threadFile = thread->id;

    const auto notes = ServiceLocator::get<FileNoteRepository>(*g_hub);
    {
        const qint64 start = 1735700000000;
        for (int i = 0; i < kNotes; ++i) {
            json::object record{{"_id", "n-" + std::to_string(i)},
                                {"file_ref", "f-0"},
                                {"owner_ref", "u-aftab"},
                                {"user_ref", i % 3 == 0 ? "u-aftab" : "a-reza"},
                                {"create", start + qint64(i) * 95000},
                                {"replied_to", i % 7 == 3 ? json::value("n-" + std::to_string(i - 1)) : json::value(nullptr)}};
            if (i % (kNotes / kVoices) == 0) {
                record["type"] = 2;
                record["message"] = "";
                record["media_links"] = json::array{json::string(g_folder->path().toStdString() + "/voice.m4a")};
            } else if (i % (kNotes / kCards) == 5) {
                record["type"] = 1;
                record["message"] = "فایل #" + std::to_string(1001 + (i / 10) % kCards) + "# را ببینید";
                record["media_links"] = json::array{};
            } else {
                std::string text = "یادداشت شماره " + std::to_string(i) + ": مالک برای بازدید";
                for (int k = 0; k < i % 5; ++k)
                    text += "، مشتری دوباره تماس گرفت و قیمت قابل مذاکره است";
                record["type"] = 1;
                record["message"] = text;
                record["media_links"] = json::array{};
            }
            notes->upsertFromJson(record);
        }
    }
}

FileNotesServices services()
{
    FileNotesServices out{*g_hub, *g_session, g_bus, nullptr, {}, {}, {}, {}};
    out.settings = [] { return g_settings; };
    out.saveSettings = [](const std::shared_ptr<Settings> &) {};
    out.toast = [](const QString &) {};
    out.tokens = [] { return TokenPair(u"tok"_s, u"ref"_s); };
    return out;
}

QString arguments()
{
    return u"{\"file_id\":"_s + QString::number(g_threadFile) + u'}';
}

void paint(QWidget &widget, QImage &frame)
{
    frame.fill(Qt::white);
    widget.render(&frame);
}

// A page of the application's frame, drawn once and closed: what the window has drawn
// before any of its pages opens a thread.
void drawAppPage()
{
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(kWidth, kHeight);
    window.show();
    PageHeaderBar::Options header;
    header.title = u"فایل‌های فروش ۱۲۳"_s;
    header.titleIcon = AppIcon::mdi(u"homeCity"_s);
    auto *scaffold =
        new PageScaffold({.key = u"home"_s, .body = new PageFrame({.header = header, .body = new QWidget})}, &window);
    scaffold->setGeometry(0, 0, kWidth, kHeight);
    scaffold->show();
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    paint(*scaffold, frame);
    delete scaffold;
    QApplication::processEvents();
}

void open(benchmark::State &run)
{
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    // The window's own frame exists before the page opens: its memory is not the page's.
    frame.fill(Qt::white);
    for (auto _ : run) {
        run.PauseTiming();
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(kWidth, kHeight);
        window.show();
        QApplication::processEvents();
        run.ResumeTiming();
        QElapsedTimer stall;
        stall.start();
        bench::measuredStepBegins();
        auto *page = new FileNotesPage(services(), arguments(), g_recorder, &window);
        page->setGeometry(0, 0, kWidth, kHeight);
        page->show();
        paint(*page, frame);
        bench::measuredStepEnds();
        g_openWorstMs = std::max(g_openWorstMs, stall.nsecsElapsed() / 1e6);
        if (page->bloc().state().messages->size() != std::size_t(kNotes))
            run.SkipWithError("the thread did not load");
        run.PauseTiming();
        delete page;
        QApplication::processEvents();
        run.ResumeTiming();
    }
    bench::measuredCaseEnds("open");
}

// The holder's part of the opening alone: the notes read and turned into messages.
void load(benchmark::State &run)
{
    for (auto _ : run) {
        FileNotesStateHolder holder(services());
        holder.add(LoadFileNotes{arguments()});
        if (holder.state().messages->size() != std::size_t(kNotes))
            run.SkipWithError("the thread did not load");
    }
}

void scroll(benchmark::State &run)
{
    QWidget window;
    window.setLayoutDirection(Qt::RightToLeft);
    window.resize(kWidth, kHeight);
    window.show();
    auto *page = new FileNotesPage(services(), arguments(), g_recorder, &window);
    page->setGeometry(0, 0, kWidth, kHeight);
    page->show();
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    paint(*page, frame);
    ChatListView *list = page->thread()->list();
    QWidget *viewport = list->viewport();
    for (auto _ : run) {
        QElapsedTimer stall;
        stall.start();
        bench::measuredStepBegins();
        QScrollBar *bar = list->verticalScrollBar();
        // Upwards, towards the older notes, and round again from the newest.
        const int next = bar->value() - viewport->height();
        bar->setValue(next < bar->minimum() ? bar->maximum() : next);
        paint(*viewport, frame);
        bench::measuredStepEnds();
        g_scrollWorstMs = std::max(g_scrollWorstMs, stall.nsecsElapsed() / 1e6);
    }
    bench::measuredCaseEnds("scroll_one_screen");
    delete page;
}

// The conversation's 1 000 messages, newest first, as its holder publishes them.
std::vector<ThreadMessage> conversationMessages(const ThreadAuthor &user)
{
    std::vector<ThreadMessage> out;
    out.reserve(kConversationMessages);
    for (int i = 0; i < kConversationMessages; ++i) {
        ChatMessage record;
        record.id = u"cm-"_s + QString::number(i);
        record.type = json::value(i % 10 == 0 ? 2 : i % 7 == 0 ? 3 : 1);
        record.seenCount = json::value(i % 40);
        record.create = json::value(qint64(1748760000000) + qint64(i) * 60000);
        record.message = u"جلسه هفتگی دفتر شنبه ساعت ۹ صبح برگزار می‌شود، پیام "_s + QString::number(i);
        if (i % 10 == 0 || i % 7 == 0)
            record.mediaLinks = QStringList{i % 10 == 0 ? u"http://127.0.0.1:9/media/voice.aac"_s : u"http://127.0.0.1:9/media/p.png"_s};
        if (auto message = ConversationStateHolder::messageOf(record, user, false))
            out.insert(out.begin(), std::move(*message));
    }
    return out;
}

void openConversation(benchmark::State &run)
{
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    ThreadAuthor user;
    user.id = u"u-aftab"_s;
    user.role = ThreadRole::admin;
    const std::vector<ThreadMessage> messages = conversationMessages(user);
    for (auto _ : run) {
        run.PauseTiming();
        QWidget window;
        window.setLayoutDirection(Qt::RightToLeft);
        window.resize(kWidth, kHeight);
        window.show();
        QApplication::processEvents();
        run.ResumeTiming();
        QElapsedTimer stall;
        stall.start();
        bench::measuredStepBegins();
        auto *thread = new MessageThread({}, nullptr, g_hub.get(), g_recorder, &window);
        thread->setGeometry(0, 0, kWidth, kHeight);
        MessageThread::Inputs inputs;
        inputs.messages = messages;
        inputs.currentUser = user;
        inputs.showAvatars = false;
        inputs.showNames = false;
        inputs.canPost = true;
        inputs.colorCode = 0;
        inputs.maxBubbleWidth = kWidth;
        thread->setInputs(std::move(inputs));
        thread->show();
        paint(*thread, frame);
        bench::measuredStepEnds();
        g_conversationWorstMs = std::max(g_conversationWorstMs, stall.nsecsElapsed() / 1e6);
        run.PauseTiming();
        delete thread;
        QApplication::processEvents();
        run.ResumeTiming();
    }
    bench::measuredCaseEnds("conversation_open");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    returnLargeBlocksToSystem();
    QApplication app(argc, argv);
    std::vector<char *> args(argv, argv + argc);
    const auto coldFlag =
        std::find_if(args.begin(), args.end(), [](const char *arg) { return std::strcmp(arg, "--cold") == 0; });
    const bool cold = coldFlag != args.end();
    if (cold)
        args.erase(coldFlag);
    const bool quick = initializeBenchmark(int(args.size()), args.data());
    AppFonts::registerBundled();
    QApplication::setFont(QFont(QString::fromUtf16(AppFonts::kFamily), 11));
    loadPaletteColors();
    AppGlobals::setAppSettings(g_settings = std::make_shared<Settings>());
    setUp();
    AppGlobals::setAppSettings(g_settings);
    g_recorder = new NoRecorder;
    if (!cold)
        drawAppPage();

    const int rounds = quick ? 3 : 20;
    benchmark::RegisterBenchmark("thread/open", open)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(rounds);
    benchmark::RegisterBenchmark("thread/open/load_only", load)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(rounds);
    benchmark::RegisterBenchmark("thread/scroll_one_screen", scroll)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(quick ? 20 : 200);
    benchmark::RegisterBenchmark("thread/conversation/open", openConversation)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(rounds);
    benchmark::RunSpecifiedBenchmarks();
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("thread open%s: longest stall %.1f ms (goal 33 ms); scroll one screen: longest stall %.1f ms (goal 16 ms); "
                "conversation of %d open: longest stall %.1f ms (goal 33 ms); load average %.1f while measured\n",
                cold ? " (cold process)" : "", g_openWorstMs, g_scrollWorstMs, kConversationMessages, g_conversationWorstMs,
                load[0]);
    delete g_recorder;
    AppGlobals::setAppSettings(nullptr);
    g_hub.reset();
    delete g_folder;
    benchmark::Shutdown();
    return 0;
}
