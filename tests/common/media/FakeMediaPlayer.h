/*
 * Stands in for a media engine in tests: requests set simple state or are logged in a shared
 * record, and none of them emits a signal here. The test drives the other direction, where the
 * report calls that carry a value store it before they emit, so a slot that reads the player back
 * sees the new value.
 */
#pragma once

#include "common/media/MediaPlayer.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

namespace dv::test {

// A player that only records what it is asked; the test plays the part of the
// media engine with the report* calls.
class FakeMediaPlayer : public MediaPlayer {
public:
    // What the player was asked; kept by the test, so that it outlives the player.
    struct Calls {
        QStringList sources;
        std::vector<double> seeks;
        int plays = 0;
        int pauses = 0;
        int stops = 0;
    };

    // The record must not be null, since open, play, pause, stop and seek write through it
    // unchecked. The default makes a separate record for each player.
    explicit FakeMediaPlayer(std::shared_ptr<Calls> record = std::make_shared<Calls>(), QObject *parent = nullptr)
        : MediaPlayer(parent), calls(std::move(record))
    {
    }

    void open(const QString &source) override
    {
        calls->sources << source;
        m_opened = true;
        // Opening counts no play: after open() and one play(), plays is 1.
        m_playing = true;
        // The duration of an earlier source stays until reportDuration replaces it.
        m_position = 0;
    }
    void play() override
    {
        m_playing = true;
        ++calls->plays;
    }
    void pause() override
    {
        m_playing = false;
        ++calls->pauses;
    }
    void stop() override
    {
        m_opened = false;
        m_playing = false;
        ++calls->stops;
    }
    // The position waits for the test's report: after open() and seek(30), position() is still 0
    // until reportSeeked(30).
    void seek(double seconds) override { calls->seeks.push_back(seconds); }
    void setVolume(double volume) override { m_volume = volume; }
    double volume() const override { return m_volume; }
    bool isOpened() const override { return m_opened; }
    bool isPlaying() const override { return m_playing; }
    double position() const override { return m_position; }
    double duration() const override { return m_duration; }
    QWidget *createVideoSurface(QWidget *parent) override
    {
        auto *surface = new QWidget(parent);
        surface->setObjectName(QStringLiteral("fakeVideoSurface"));
        return surface;
    }

    void reportOpened() { Q_EMIT opened(); }
    void reportPosition(double seconds)
    {
        m_position = seconds;
        Q_EMIT positionChanged(seconds);
    }
    void reportSeeked(double seconds)
    {
        m_position = seconds;
        Q_EMIT seeked();
    }
    void reportDuration(double seconds)
    {
        m_duration = seconds;
        Q_EMIT durationChanged(seconds);
    }
    void reportEnd()
    {
        // The source still counts as opened after its end; only stop() clears that.
        m_playing = false;
        Q_EMIT ended();
    }

    std::shared_ptr<Calls> calls;

private:
    bool m_opened = false;
    bool m_playing = false;
    double m_position = 0;
    double m_duration = 0;
    double m_volume = 100;
};

} // namespace dv::test
