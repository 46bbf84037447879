#include "AppProbe.h"

#include "MonotonicClock.h"
#include "ProcessTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace AppProbe {

double pssMegabytes(qint64 root, bool breakdown)
{
    qint64 kilobytes = 0;
    for (const qint64 pid : ProcessTree::members(root)) {
        qint64 own = 0;
        QFile rollup(u"/proc/%1/smaps_rollup"_s.arg(pid));
        if (!rollup.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:")) {
                own = line.mid(4).trimmed().split(' ').first().toLongLong();
            }
        }
        kilobytes += own;
        if (breakdown) {
            QFile command(u"/proc/%1/cmdline"_s.arg(pid));
            const QByteArray name
                = command.open(QIODevice::ReadOnly) ? command.readAll().replace('\0', ' ') : QByteArray();
            std::fprintf(
                stderr, "  %8.1f MB  %s\n", static_cast<double>(own) / 1024.0, name.left(140).constData());
        }
    }
    return static_cast<double>(kilobytes) / 1024.0;
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void settle(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

Probe::Probe(const QString& probePath, const QString& mode, const QString& display, const QUrl& trust,
    const QUrl& model, const std::function<void(const QString&)>& prepare)
{
    QDir(m_profile.path()).mkpath(u"config/Quarnel"_s);
    QFile preferences(m_profile.filePath(u"config/Quarnel/Quarnel.conf"_s));
    if (preferences.open(QIODevice::WriteOnly)) {
        // Both languages fixed, so that the machine's own does not change what is measured.
        preferences.write("[General]\ntrustMRRBaseURL=" + trust.toEncoded()
            + "\nollamaBaseURL=" + model.toEncoded() + "\nappLanguage=zh\ninterfaceLanguage=zh\n");
    }
    if (prepare) {
        prepare(m_profile.path());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, display);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, m_profile.filePath(u"config"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, m_profile.filePath(u"cache"_s));
    environment.insert(u"XDG_DATA_HOME"_s, m_profile.filePath(u"data"_s));
    // Chromium refuses to run as root with its sandbox; only the benchmark's own runs do so.
    if (geteuid() == 0) {
        environment.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    }
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_started = monotonicNanoseconds();
    m_process.start(probePath, {mode});
}

Probe::~Probe()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

std::optional<QByteArray> Probe::waitForLine(const QByteArray& word, int timeoutMs)
{
    std::optional<QByteArray> found;
    waitFor(
        [&] {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith(word)) {
                    found = line;
                }
            }
            return found.has_value() || m_process.state() == QProcess::NotRunning;
        },
        timeoutMs);
    return found;
}

std::optional<double> Probe::firstPaintMilliseconds()
{
    const std::optional<QByteArray> line = waitForLine("painted", 30000);
    if (!line) {
        return std::nullopt;
    }
    return static_cast<double>(line->mid(8).toLongLong() - m_started) / 1e6;
}

double Probe::pss(bool breakdown) const
{
    return pssMegabytes(m_process.processId(), breakdown);
}

double Figures::min() const
{
    return values.isEmpty() ? 0 : *std::min_element(values.begin(), values.end());
}

double Figures::median() const
{
    if (values.isEmpty()) {
        return 0;
    }
    QList<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

std::optional<QString> startXvfb(QProcess& xvfb)
{
    for (int number = 90; number < 140; ++number) {
        if (QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(number))
            || QFile::exists(u"/tmp/.X%1-lock"_s.arg(number))) {
            continue;
        }
        const QString display = u":%1"_s.arg(number);
        xvfb.start(u"Xvfb"_s, {display, u"-screen"_s, u"0"_s, u"1600x1000x24"_s, u"-nolisten"_s, u"tcp"_s});
        if (waitFor(
                [&] {
                    return QFile::exists(u"/tmp/.X11-unix/X%1"_s.arg(number))
                        || xvfb.state() == QProcess::NotRunning;
                },
                10000)
            && xvfb.state() == QProcess::Running) {
            return display;
        }
    }
    return std::nullopt;
}

void reexecInPrivateSession(int argc, char** argv)
{
    // The probes need a credential store: the benchmark runs in a private D-Bus session with a
    // throw-away keyring, never the user's.
    if (qEnvironmentVariable("QUARNEL_BENCH_SESSION") == u"1"_s) {
        return;
    }
    const QByteArray keyring = QByteArray(QUARNEL_SOURCE_DIR) + "/scripts/with-keyring";
    QByteArrayList arguments {"dbus-run-session", "--", keyring, "env", "QUARNEL_BENCH_SESSION=1", argv[0]};
    for (int i = 1; i < argc; ++i) {
        arguments.append(argv[i]);
    }
    std::vector<char*> raw;
    for (QByteArray& argument : arguments) {
        raw.push_back(argument.data());
    }
    raw.push_back(nullptr);
    execvp(raw[0], raw.data());
    std::perror("dbus-run-session");
    std::exit(1);
}

} // namespace AppProbe
