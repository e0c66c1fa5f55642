/*
 * Makes the QtAudioRecorder that callers receive as a plain AudioRecorder.
 */
#include "messages/thread/AudioRecorder.h"

#include "messages/thread/QtAudioRecorder.h"

namespace dv {

AudioRecorder *makeAudioRecorder(QObject *parent)
{
    return new QtAudioRecorder(parent);
}

} // namespace dv
