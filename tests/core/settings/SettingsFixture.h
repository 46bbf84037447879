#pragma once

#include "settings/AppSettings.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// Helpers shared by the settings tests: a throw-away preferences file (Qt's test mode) and a
// credential-store service name of the tests' own, so a developer's real key is never touched.
namespace SettingsFixture {

using namespace Qt::StringLiterals;

inline const QString service = u"Quarnel-tests"_s;

inline QSettings preferences()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s);
}

inline QByteArray preferencesFileBytes()
{
    QFile file(preferences().fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void clearPreferences()
{
    QSettings prefs = preferences();
    prefs.clear();
    prefs.sync();
}

inline std::unique_ptr<AppSettings> makeSettings(const QStringList& languages = {u"en-US"_s})
{
    return std::make_unique<AppSettings>(AppSettings::Environment {languages, service});
}

// Waits until the credential store has answered the first read (or the migration write).
inline bool waitLoaded(const AppSettings& settings)
{
    return QTest::qWaitFor(
        [&] { return settings.apiKeyStorage() != AppSettings::ApiKeyStorage::Loading; }, 10000);
}

inline bool waitSaved(const AppSettings& settings)
{
    return QTest::qWaitFor([&] { return !settings.isSavingApiKey(); }, 10000);
}

} // namespace SettingsFixture
