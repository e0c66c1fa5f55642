#pragma once

#include "store/entities/Settings.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace dv {

class SessionManager;

// The screens' way to the one Settings record of the session's store: read it (cached
// for the whole run), read it again from the store, and save it, which tells the
// application (the new record becomes appSettings and the screens refresh).
class SettingsRepository {
public:
    explicit SettingsRepository(SessionManager &session) : m_session(session) {}

    // The cached record, else the stored one, else new defaults (not stored).
    std::shared_ptr<Settings> settings() const;
    void reloadSettings() const;
    void saveSettings(const std::shared_ptr<Settings> &settings) const;
    // Each changes one field of the record and saves it as above.
    void setWallpaper(qint64 id) const;
    void setWallpaperColor(qint64 value) const;
    void setLocked(bool locked) const;
    void setFingerprintUnlock(bool enabled) const;
    // Stores a salted hash of the code (never the code) and turns the lock on. The hash is
    // made on a worker thread; false when it could not be made, and then nothing is stored.
    QCoro::Task<bool> setLockCode(QString code) const;
    // Puts the card look (a new one gets its id), links the record to it and saves the
    // record as saveSettings does.
    void setFileItemTemplate(const std::shared_ptr<FileItemTemplate> &look) const;

private:
    SessionManager &m_session;
};

} // namespace dv
