// Another process on a library file, driven by tst_libraryprocesses:
//
//   library_helper stream FOLDER INTERVAL_MS
//       streams an answer through a RunRecorder, one piece per millisecond, and prints "saved N"
//       (N the answer's length) after each save, until it is killed
//   library_helper write FOLDER PREFIX INTERVAL_MS
//       prints "ready", waits for a line on stdin, then saves a run with its star and note every
//       INTERVAL_MS, printing "writing" after the first, until a second line comes; prints
//       "done RUNS", or "error KIND DETAIL" and exits with 1
//   library_helper session FOLDER INTERVAL_MS [--as-nobody]
//       one run driven by lines on stdin (open, state, read SLUG, start SLUG, answer CHUNKS, end,
//       fill PATH, free PATH, check, quit); prints what happens ("failed KIND", "resumed",
//       "completed", "state Unwritable", "read 42", ...)
//
// --as-nobody: a root process becomes the user nobody first, for whom file permissions hold.

#include "LibraryFixture.h"
#include "library/AnalysisLibrary.h"
#include "library/RunRecorder.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace LibraryFixture;

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

bool becomeNobody()
{
    if (geteuid() != 0) {
        return true;
    }
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) {
        return false;
    }
#ifdef Q_OS_LINUX
    // Changing user makes the process undumpable, which would keep the leak checker of a sanitizer
    // build from inspecting it at exit.
    prctl(PR_SET_DUMPABLE, 1);
#endif
    return true;
}

int stream(const QString& folder, int intervalMs)
{
    AnalysisLibrary library(folder);
    RunRecorder recorder(library);
    recorder.setSaveInterval(std::chrono::milliseconds(intervalMs));
    QString answer;
    QObject::connect(
        &recorder, &RunRecorder::saved, &recorder, [&answer] { say(u"saved %1"_s.arg(answer.size())); });
    QObject::connect(&recorder, &RunRecorder::saveFailed, &recorder,
        [](const LibraryError& error) { say(u"failed "_s + kindName(error.kind)); });
    recorder.start(runOf(u"streamed"_s));

    int chunks = 0;
    QTimer feed;
    feed.setInterval(std::chrono::milliseconds(1));
    QObject::connect(&feed, &QTimer::timeout, &recorder, [&] {
        answer += streamedChunk(chunks++);
        recorder.setAnswer(answer);
    });
    feed.start();
    return QCoreApplication::exec();
}

int write(const QString& folder, const QString& prefix, int intervalMs)
{
    AnalysisLibrary library(folder);
    const auto fail = [](const LibraryError& error) {
        say(u"error "_s + kindName(error.kind) + u' ' + error.detail);
        QCoreApplication::exit(1);
    };
    if (const auto opened = library.open(); !opened.ok()) {
        fail(opened.error());
        return 1;
    }
    RunWriter writer(library, prefix);
    QTimer pace;
    pace.setInterval(std::chrono::milliseconds(intervalMs));
    bool saidWriting = false;
    QObject::connect(&pace, &QTimer::timeout, &library, [&] {
        if (!saidWriting) {
            saidWriting = true;
            say(u"writing"_s);
        }
        if (const std::optional<LibraryError> error = writer.writeNext();
            error && error->kind != LibraryError::Kind::Busy) {
            pace.stop();
            fail(*error);
        }
    });
    // The first line starts the writing, the second ends it.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    int lines = 0;
    QObject::connect(&input, &QSocketNotifier::activated, &library, [&] {
        char buffer[256];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        lines += count > 0 ? int(std::count(buffer, buffer + count, '\n')) : 2;
        if (lines >= 2) {
            pace.stop();
            say(u"done %1"_s.arg(writer.written()));
            QCoreApplication::exit(0);
        } else if (lines == 1 && !pace.isActive()) {
            pace.start();
        }
    });
    say(u"ready"_s);
    return QCoreApplication::exec();
}

QString stateName(LibraryOpening::State state)
{
    switch (state) {
    case LibraryOpening::State::Ready:
        return u"Ready"_s;
    case LibraryOpening::State::ReadOnly:
        return u"ReadOnly"_s;
    case LibraryOpening::State::Replaced:
        return u"Replaced"_s;
    case LibraryOpening::State::Unwritable:
        return u"Unwritable"_s;
    }
    return u"?"_s;
}

// Fills the file system holding `path` until a write fails.
void fill(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return;
    }
    const QByteArray block(4096, 'x');
    while (file.write(block) == block.size() && file.flush()) { }
}

class Session final : public QObject
{
    Q_OBJECT

public:
    Session(const QString& folder, int intervalMs)
        : m_library(folder)
        , m_interval(intervalMs)
        , m_input(STDIN_FILENO, QSocketNotifier::Read)
    {
        QObject::connect(&m_input, &QSocketNotifier::activated, this, &Session::readInput);
    }

private:
    void readInput()
    {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        m_pending.append(buffer, static_cast<qsizetype>(count));
        qsizetype end = 0;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end)).trimmed();
            m_pending.remove(0, end + 1);
            command(line.section(u' ', 0, 0), line.section(u' ', 1));
        }
    }

    void command(const QString& name, const QString& argument)
    {
        if (name == u"open"_s) {
            const auto opened = m_library.open();
            say(opened.ok() ? u"opened"_s : u"failed "_s + kindName(opened.error().kind));
        } else if (name == u"state"_s) {
            say(u"state "_s + stateName(m_library.opening().state));
        } else if (name == u"read"_s) {
            // The length of the startup's latest answer.
            const auto latest = m_library.latestAnalysis(argument);
            say(!latest.ok()          ? u"failed "_s + kindName(latest.error().kind)
                    : !latest.value() ? u"none"_s
                                      : u"read %1"_s.arg(latest.value()->answer.size()));
        } else if (name == u"start"_s) {
            m_slug = argument;
            m_recorder = std::make_unique<RunRecorder>(m_library);
            m_recorder->setSaveInterval(std::chrono::milliseconds(m_interval));
            QObject::connect(m_recorder.get(), &RunRecorder::saveFailed, this,
                [](const LibraryError& error) { say(u"failed "_s + kindName(error.kind)); });
            QObject::connect(m_recorder.get(), &RunRecorder::saveResumed, this, [] { say(u"resumed"_s); });
            QObject::connect(m_recorder.get(), &RunRecorder::completed, this, [] { say(u"completed"_s); });
            m_recorder->start(runOf(m_slug));
        } else if (name == u"answer"_s && m_recorder) {
            m_answer = streamedText(argument.toInt());
            m_recorder->setAnswer(m_answer);
        } else if (name == u"end"_s && m_recorder) {
            m_recorder->end(RunOutcome::Finished, {}, {{u"eval_count"_s, 7}});
        } else if (name == u"fill"_s) {
            fill(argument);
            say(u"filled"_s);
        } else if (name == u"free"_s) {
            QFile::remove(argument);
            say(u"freed"_s);
        } else if (name == u"check"_s) {
            const auto latest = m_library.latestAnalysis(m_slug);
            if (!latest.ok()) {
                say(u"failed "_s + kindName(latest.error().kind));
            } else if (!latest.value()) {
                say(u"none"_s);
            } else {
                // Whether the library holds exactly the answer given last, and how the run ended.
                const SavedAnalysis& saved = *latest.value();
                say(u"text %1 %2"_s.arg(saved.answer == m_answer ? u"same"_s : u"different"_s)
                        .arg(int(saved.version.outcome)));
            }
        } else if (name == u"quit"_s) {
            m_recorder.reset();
            QCoreApplication::exit(0);
        } else {
            say(u"unknown "_s + name);
        }
    }

    AnalysisLibrary m_library;
    int m_interval;
    QSocketNotifier m_input;
    QByteArray m_pending;
    QString m_slug;
    QString m_answer;
    std::unique_ptr<RunRecorder> m_recorder;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(u"--as-nobody"_s) && !becomeNobody()) {
        say(u"error cannot become nobody"_s);
        return 3;
    }
    const QString mode = arguments.value(1);
    const QString folder = arguments.value(2);
    if (mode == u"stream"_s) {
        return stream(folder, arguments.value(3).toInt());
    }
    if (mode == u"write"_s) {
        return write(folder, arguments.value(3), arguments.value(4).toInt());
    }
    if (mode == u"session"_s) {
        Session session(folder, arguments.value(3).toInt());
        return QCoreApplication::exec();
    }
    say(u"error unknown mode"_s);
    return 2;
}

#include "library_helper.moc"
