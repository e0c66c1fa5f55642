#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class QWidget;

namespace dv {

// What the voice notes and the video view ask of a player. Times are seconds.
// Signals arrive on the interface thread.
class MediaPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens a file path or an address and starts playing it, without waiting.
    virtual void open(const QString &source) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Stops playback and unloads the source; the player can open another.
    virtual void stop() = 0;
    virtual void seek(double seconds) = 0;
    // 0 to 100.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;

    virtual bool isOpened() const = 0; // a source was opened since the last stop
    virtual bool isPlaying() const = 0;
    virtual double position() const = 0;
    virtual double duration() const = 0; // 0 while unknown

    // A widget that shows the video of this player; made before opening a
    // source. Null for players without video.
    virtual QWidget *createVideoSurface(QWidget *parent) = 0;

Q_SIGNALS:
    void opened();                 // the source is loaded and plays
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void playingChanged(bool playing);
    void seeked();                 // playback goes on after a seek
    void ended();                  // the end of the source was reached
    void failed(const QString &message);
};

} // namespace dv
