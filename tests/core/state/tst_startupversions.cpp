#include "SampleStartups.h"
#include "library/AnalysisLibrary.h"
#include "state/StartupVersions.h"

#include <QHash>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The versions of the sample startup over a library file of their own. Versions are named by
// number: "v2" is the answer of version 2.
class Fixture
{
public:
    explicit Fixture(bool withLibrary)
        : versions(withLibrary ? &library : nullptr, startup.slug)
    { }

    void run(const QString& step)
    {
        const QStringList words = step.split(u' ');
        const QString& verb = words.constFirst();
        const int number = words.value(1).toInt();
        if (verb == u"saved"_s || verb == u"running"_s) {
            const qint64 id
                = library.beginRun(RunStart {startup, RunSettings {u"qwen3:8b"_s, u"zh"_s, {}, {}}, {}})
                      .value();
            ids.insert(number, id);
            QVERIFY(library.saveProgress(id, RunText {answer(number), {}}).ok());
            if (verb == u"saved"_s) {
                QVERIFY(library.finishRun(id, RunEnd {RunOutcome::Finished, {}, {}, {}}).ok());
            }
        } else if (verb == u"progress"_s) {
            QVERIFY(library.saveProgress(ids.value(number), RunText {answer(number) + u'+', {}}).ok());
        } else if (verb == u"finish"_s) {
            QVERIFY(library.finishRun(ids.value(number), RunEnd {RunOutcome::Finished, {}, {}, {}}).ok());
        } else if (verb == u"gone"_s) {
            // Deleted by another process: this one's library hears nothing of it.
            AnalysisLibrary other(dir.filePath(u"library"_s));
            QVERIFY(other.removeAnalysis(ids.value(number)).ok());
        } else if (verb == u"live"_s) {
            const bool unsaved = words.value(1) == u"unsaved"_s;
            versions.setLiveRun(VersionList::LiveRun {
                unsaved ? std::nullopt : std::optional(ids.value(number)), words.value(2) == u"running"_s});
        } else if (verb == u"look"_s) {
            // As a window does after a change.
            versions.shown();
        } else if (verb == u"older"_s || verb == u"newer"_s) {
            versions.step(verb == u"older"_s ? +1 : -1);
        } else if (verb == u"newest"_s) {
            versions.showNewest();
        } else if (verb == u"delete"_s) {
            QSignalSpy changed(&versions, &StartupVersions::changed);
            const std::optional<LibraryResult<AnalysisVersion>> deleted = versions.deleteShown();
            if (words.value(1) == u"nothing"_s) {
                QVERIFY(!deleted);
                return;
            }
            QVERIFY(deleted && deleted->ok());
            QCOMPARE(ids.key(deleted->value().id), number);
            // Told once, when the window stands anew.
            QCOMPARE(changed.size(), 1);
        } else if (verb == u"undo"_s) {
            const std::optional<LibraryStatus> undone = versions.undo();
            QCOMPARE(undone.has_value(), words.value(1) != u"nothing"_s);
            QVERIFY(!undone || undone->ok());
        } else if (verb == u"forget"_s) {
            versions.forgetDeleted();
        } else {
            QFAIL(qPrintable(u"no such step: "_s + step));
        }
    }

    // The list newest first with the window's place in brackets ("*" the window's own run, "-" one
    // not saved), then what stands there.
    QString describe()
    {
        const StartupVersions::Shown at = versions.shown();
        QStringList items;
        for (qsizetype i = 0; i < at.items.size(); ++i) {
            const VersionList::Item& item = at.items.at(i);
            QString name = item.id ? QString::number(ids.key(*item.id)) : u"-"_s;
            if (item.live) {
                name.prepend(u'*');
            }
            items.append(i == at.index ? u"[%1]"_s.arg(name) : name);
        }
        QStringList parts {items.isEmpty() ? u"none"_s : items.join(u' ')};
        if (at.live) {
            parts.append(u"the window's run"_s);
        } else if (at.saved) {
            const QString status = at.status == StartupVersions::Status::Unfinished ? u" unfinished"_s
                : at.status == StartupVersions::Status::Elsewhere                   ? u" elsewhere"_s
                                                                                    : QString();
            parts.append(at.saved->answer + status);
        } else if (at.index >= 0) {
            parts.append(u"nothing read"_s);
        }
        if (!versions.readFailure().isEmpty()) {
            parts.append(u"read failed"_s);
        }
        if (versions.canUndo()) {
            parts.append(u"undo"_s);
        }
        return parts.join(u" · "_s);
    }

    static QString answer(int number) { return u"v%1"_s.arg(number); }

    const Startup startup = SampleStartups::detailStartup();
    QTemporaryDir dir;
    AnalysisLibrary library {dir.filePath(u"library"_s)};
    QHash<int, qint64> ids; // by version number
    StartupVersions versions;
};

} // namespace

// The saved versions of one startup as a window steps through them, over a real library file.
class TestStartupVersions final : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
};

void TestStartupVersions::steps_data()
{
    QTest::addColumn<bool>("withLibrary");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("stands");

    QTest::newRow("nothing saved") << true << QString() << u"none"_s;
    QTest::newRow("the newest stands first") << true << u"saved 1; saved 2"_s << u"[2] 1 · v2"_s;
    QTest::newRow("saved as running by a process that ended")
        << true << u"saved 1; running 2"_s << u"[2] 1 · v2 unfinished"_s;
    QTest::newRow("older and newer, stopping at either end")
        << true << u"saved 1; saved 2; saved 3; older; older; older; newer"_s << u"3 [2] 1 · v2"_s;
    QTest::newRow("a version stood on grows as it is saved")
        << true << u"running 1; look; progress 1"_s << u"[1] · v1+ unfinished"_s;
    QTest::newRow("a new run of the window stands on top")
        << true << u"saved 1; saved 2; older; running 3; live 3 running; newest"_s
        << u"[*3] 2 1 · the window's run"_s;
    QTest::newRow("the window's ended run stands in for its saved copy")
        << true << u"saved 1; saved 2; live 1"_s << u"[2] *1 · v2"_s;
    QTest::newRow("the window's run not saved is on top")
        << true << u"saved 1; live unsaved"_s << u"[*-] 1 · the window's run"_s;
    QTest::newRow("a run that ends while an older version stands")
        << true << u"saved 1; running 2; older; finish 2"_s << u"2 [1] · v1"_s;
    QTest::newRow("delete stands on the next older version")
        << true << u"saved 1; saved 2; saved 3; older; delete 2"_s << u"3 [1] · v1 · undo"_s;
    QTest::newRow("delete of the oldest stands on the newer one")
        << true << u"saved 1; saved 2; older; delete 1"_s << u"[2] · v2 · undo"_s;
    QTest::newRow("delete of the last leaves none") << true << u"saved 1; delete 1"_s << u"none · undo"_s;
    QTest::newRow("delete of the window's saved run")
        << true << u"saved 1; saved 2; live 2; delete 2"_s << u"[1] · v1 · undo"_s;
    QTest::newRow("undo stands on what it brought back")
        << true << u"saved 1; saved 2; delete 2; undo"_s << u"[2] 1 · v2"_s;
    QTest::newRow("undo of an older version")
        << true << u"saved 1; saved 2; saved 3; older; delete 2; newest; undo"_s << u"3 [2] 1 · v2"_s;
    QTest::newRow("a forgotten delete is not undone")
        << true << u"saved 1; delete 1; forget; undo nothing"_s << u"none"_s;
    QTest::newRow("a version deleted by another process cannot be read")
        << true << u"saved 1; saved 2; gone 1; older"_s << u"2 [1] · nothing read · read failed"_s;
    QTest::newRow("the next change of the list reads it anew")
        << true << u"saved 1; saved 2; gone 1; older; saved 3"_s << u"[3] 2 · v3"_s;
    QTest::newRow("without a library only the window's run")
        << false << u"live unsaved; delete nothing"_s << u"[*-] · the window's run"_s;
}

void TestStartupVersions::steps()
{
    QFETCH(bool, withLibrary);
    QFETCH(QString, steps);
    QFETCH(QString, stands);

    Fixture f(withLibrary);
    QVERIFY(f.dir.isValid());
    for (const QString& step : steps.split(u"; "_s, Qt::SkipEmptyParts)) {
        f.run(step);
        if (QTest::currentTestFailed()) {
            QFAIL(qPrintable(u"at "_s + step));
        }
    }
    QCOMPARE(f.describe(), stands);
}

QTEST_GUILESS_MAIN(TestStartupVersions)
#include "tst_startupversions.moc"
