/*
 * Shows the video view waiting and playing, with a fake player in place of a real one so that the
 * page needs neither network nor codec.
 */
#include "GalleryRegistry.h"

#include "media/FakeMediaPlayer.h"

#include "common/media/VideoView.h"

using namespace dv;

namespace {

// No server listens there: the view stays in its waiting state.
const QString kUnreachable = QStringLiteral("http://127.0.0.1:9/clip.mp4");

VideoView *video(bool opened)
{
    auto *view = new VideoView(kUnreachable, nullptr, [] { return std::make_unique<dv::test::FakeMediaPlayer>(); });
    view->setFixedSize(260, 180);
    // Opening the source directly on the state skips the wait for the unreachable address.
    if (opened)
        view->state().openSource(kUnreachable);
    return view;
}

} // namespace

DV_GALLERY_PAGE(videoView, 620, 260)
{
    auto *sheet = new gallery::SampleSheet(2);
    sheet->add(QStringLiteral("VideoView در انتظار ویدئو"), video(false));
    sheet->add(QStringLiteral("VideoView در حال پخش"), video(true));
    return sheet;
}
