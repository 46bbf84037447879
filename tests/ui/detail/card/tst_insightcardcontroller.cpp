/*
 * Drives the insight card controller through scripted steps and compares a one-line description of
 * what the card would show. Fixture::run carries out each step against a real library file in a
 * temporary directory and an AppViewModel whose model server is faked. The controller opens at the
 * first step other than "saved", or at the end of the row, and its state is copied into seen,
 * seenAnswer, exported and told only from its signals. describe() then joins those captured
 * values, in a fixed order, into the text the "shows" column expects.
 */
#include "CoreFixture.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "detail/card/InsightCardController.h"
#include "library/AnalysisLibrary.h"
#include "state/AnalysisQueue.h"

#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The first pieces of an answer, then silence: the model is still at work.
FakeHttpScript held(const QString& text)
{
    // The chunked ndjson headers let the body arrive piece by piece: one generate line carries the
    // text, and then the stream stays open, so the server never supplies an ending and the run
    // stays loading.
    return FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
        .chunk(ModelStream::generateLine(text))
        .hold();
}

// What the card of the sample startup would show, over a window's state object that saves into a
// library file of its own, with the model server faked on loopback. What it shows is taken only
// from the controller's signals, as the card takes it. Versions are named by number: "v2" is the
// answer of version 2, whether saved before or written by a run.
class Fixture
{
public:
    // The members are initialized in declaration order, not in this list's order, so dir exists
    // before library takes a path inside it, and library exists before model receives it.
    Fixture()
        : library(dir.filePath(u"library"_s))
        , model(core.trustMRR, core.ollama, library)
    {
        model.setSettings(&core.settings);
        // The startup is selected before any step, so every generateAnalysis call below reads from
        // analysisRun(startup.slug).
        model.setSelectedStartup(startup);
    }

    void open()
    {
        controller = std::make_unique<InsightCardController>(startup.slug, model);
        // The current state is read once before connecting, because the signals report only later
        // changes; a card opened over saved versions shows them without any signal.
        seen = controller->view();
        seenAnswer = controller->answer();
        exported = answerOf(controller->exportableAnalysis());
        const auto look = [this] {
            seen = controller->view();
            seenAnswer = controller->answer();
        };
        // The controller is the context object, so these connections go away with it when "reopen"
        // resets it; told is not cleared, so endings heard by an earlier card stay in the
        // description.
        QObject::connect(controller.get(), &InsightCardController::changed, controller.get(), look);
        QObject::connect(controller.get(), &InsightCardController::textsGrew, controller.get(), look);
        QObject::connect(controller.get(), &InsightCardController::exportableAnalysisChanged,
            controller.get(), [this] { exported = answerOf(controller->exportableAnalysis()); });
        QObject::connect(controller.get(), &InsightCardController::ended, controller.get(),
            [this](const AnalysisRun& run) { told.append(endingOf(run)); });
    }

    void run(const QString& step)
    {
        // A step is a verb, then an optional number or word. A missing or non-numeric second word
        // gives number 0, so "elsewhere stops" has number 0. The expected answer text is "v" plus
        // the number, e.g. "run 3" streams "v3".
        const QStringList words = step.split(u' ');
        const QString& verb = words.constFirst();
        const int number = words.value(1).toInt();
        const QString answer = u"v%1"_s.arg(number);
        // A "saved" step writes a finished version straight to the library and returns before any
        // card is opened, so these versions exist before the controller reads the library.
        if (verb == u"saved"_s) {
            const qint64 id
                = library.beginRun(RunStart {startup, RunSettings {u"qwen3:8b"_s, u"zh"_s, {}, {}}, {}})
                      .value();
            QVERIFY(library.finishRun(id, RunEnd {RunOutcome::Finished, {}, {}, RunText {answer, {}}}).ok());
            ids.insert(number, id);
            return;
        }
        if (!controller) {
            open();
        }
        // "hold" waits until the partial text has arrived while the run is still loading; "run"
        // and "think" wait until loading ends. In both cases the saved id is recorded under the
        // version number, or 0 when the run has none.
        if (verb == u"run"_s || verb == u"think"_s || verb == u"hold"_s) {
            core.modelServer.enqueue(verb == u"run"_s ? ModelStream::generateStreamScript({answer})
                    : verb == u"think"_s ? ModelStream::thinkingStreamScript({u"先想一想"_s}, {answer})
                                         : held(answer));
            model.generateAnalysis();
            if (verb == u"hold"_s) {
                QTRY_COMPARE(model.aiInsight(startup.slug).value_or(QString()), answer);
            } else {
                QTRY_VERIFY(!model.isAILoading());
            }
            ids.insert(number, model.analysisRun(startup.slug)->savedId.value_or(0));
        } else if (verb == u"fail"_s) {
            // Before any text: the server does not have the model.
            core.modelServer.enqueue(FakeHttpScript::json(404, R"({"error":"model 'gemma3:4b' not found"})"));
            model.generateAnalysis();
            QTRY_VERIFY(!model.isAILoading());
        } else if (verb == u"queue"_s) {
            // Another startup's analysis streams in the window's queue.
            const Startup queued = SampleStartups::listStartup(3);
            core.modelServer.enqueue(held(u"另一个项目"_s));
            // The other startup is queued and waited on until its text streams, so the description
            // is taken while that stream is under way.
            QCOMPARE(model.analysisQueue().enqueue({queued}), 1);
            QTRY_COMPARE(model.aiInsight(queued.slug).value_or(QString()), u"另一个项目"_s);
        } else if (verb == u"reopen"_s) {
            // A card made anew, as after the selection went elsewhere and came back.
            controller.reset();
            open();
        } else if (verb == u"stop"_s) {
            model.stopAnalysis(startup.slug);
        } else if (verb == u"elsewhere"_s && words.value(1) == u"stops"_s) {
            // This relies on an earlier "elsewhere" step having created other and stored its run
            // under ids[0]; it waits until the library no longer records that run as Running.
            other->stopAnalysis(startup.slug);
            QTRY_VERIFY(library.analysis(ids.value(0)).value().version.outcome != RunOutcome::Running);
        } else if (verb == u"elsewhere"_s) {
            // Another window of the application writes a version of its own.
            other = std::make_unique<AppViewModel>(core.trustMRR, core.ollama, library);
            other->setSettings(&core.settings);
            other->setSelectedStartup(startup);
            core.modelServer.enqueue(held(answer));
            other->generateAnalysis();
            QTRY_VERIFY(other->analysisRun(startup.slug)->savedId);
            ids.insert(0, *other->analysisRun(startup.slug)->savedId);
            ids.insert(number, ids.value(0));
            QTRY_VERIFY_WITH_TIMEOUT(library.analysis(ids.value(0)).value().answer == answer, 10000);
        } else if (verb == u"older"_s || verb == u"newer"_s) {
            // +1 moves toward older versions. With 3 versions, "older; older; newer" moves the
            // index 0→1→2→1, which describe() prints as "2/3".
            QVERIFY(controller->versions().step(verb == u"older"_s ? +1 : -1));
        } else if (verb == u"delete"_s) {
            QVERIFY(controller->versions().deleteShown().value().ok());
        } else if (verb == u"undo"_s) {
            QVERIFY(controller->versions().undo().value().ok());
        } else if (verb == u"gone"_s) {
            // Deleted by another process: this one's library hears nothing of it.
            AnalysisLibrary elsewhere(dir.filePath(u"library"_s));
            QVERIFY(elsewhere.removeAnalysis(ids.value(number)).ok());
        } else if (verb == u"open"_s || verb == u"close"_s) {
            // "open" and "close" set the reader's reasoning choice to true and false.
            controller->setReasoningChoice(verb == u"open"_s);
        } else {
            QFAIL(qPrintable(u"no such step: "_s + step));
        }
    }

    // Parts appear in a fixed order and are joined with " · ", which the expected strings in
    // steps_data follow word for word.
    QString describe() const
    {
        using namespace InsightCardState;
        QStringList parts;
        if (seen.run) {
            // Any origin other than Window, Saved or Unfinished prints as "elsewhere".
            const QString origin = seen.origin == Origin::Window ? u"window"_s
                : seen.origin == Origin::Saved                   ? u"saved"_s
                : seen.origin == Origin::Unfinished              ? u"unfinished"_s
                                                                 : u"elsewhere"_s;
            parts.append(origin + u' ' + (seenAnswer.isEmpty() ? u"without text"_s : seenAnswer));
        } else {
            parts.append(u"nothing"_s);
        }
        if (seen.versionIndex >= 0) {
            // Index 0 is the newest version, so the position counts from the oldest: with 3
            // versions, index 1 prints "2/3". A negative index leaves the position out.
            parts.append(u"%1/%2"_s.arg(seen.versionCount - seen.versionIndex).arg(seen.versionCount));
        }
        if (seen.isOwnRunning) {
            parts.append(u"running"_s);
        }
        if (seen.show.thinkingRow) {
            parts.append(u"thinking"_s);
        }
        if (seen.show.isStreaming) {
            parts.append(u"caret"_s);
        }
        if (seen.show.reasoning) {
            parts.append(seen.show.reasoningOpen ? u"reasoning open"_s : u"reasoning closed"_s);
        }
        if (seen.show.versionBar) {
            parts.append(seen.show.deleteButton ? u"bar with delete"_s : u"bar"_s);
        }
        if (seen.show.mark == Mark::Stopped) {
            parts.append(u"stopped"_s);
        } else if (seen.show.mark == Mark::Failed) {
            parts.append(u"failed"_s);
        }
        if (seen.show.failureActions) {
            parts.append(u"try again"_s);
        }
        // An exportable run with an empty answer prints nothing here, just as when there is no
        // exportable run.
        if (!exported.isEmpty()) {
            parts.append(u"exportable "_s + exported);
        }
        if (!told.isEmpty()) {
            parts.append(u"told "_s + told.join(u", "_s));
        }
        if (!controller->versions().readFailure().isEmpty()) {
            parts.append(u"read failed"_s);
        }
        return parts.join(u" · "_s);
    }

    // Gives an empty string when there is no run, so "no exportable run" and "empty answer"
    // describe the same way.
    static QString answerOf(const std::optional<AnalysisRun>& run) { return run ? run->answer : QString(); }

    static QString endingOf(const AnalysisRun& run)
    {
        // value() requires the run to carry an ending; this is called only from the ended signal.
        switch (run.ending.value()) {
        case AnalysisRun::Ending::Finished:
            return u"finished"_s;
        case AnalysisRun::Ending::CutAtLength:
            return u"cut"_s;
        case AnalysisRun::Ending::Stopped:
            return u"stopped"_s;
        case AnalysisRun::Ending::Failed:
            return u"failed"_s;
        }
        return {};
    }

    const Startup startup = SampleStartups::detailStartup();
    CoreFixture core;
    QTemporaryDir dir;
    AnalysisLibrary library;
    AppViewModel model;
    // Created only by an "elsewhere" step; "elsewhere stops" must come after it.
    std::unique_ptr<AppViewModel> other; // another window of the application
    std::unique_ptr<InsightCardController> controller;
    InsightCardController::View seen;
    QString seenAnswer;
    QString exported;
    QStringList told;
    QHash<int, qint64> ids; // by version number; 0: the other window's run
};

} // namespace

// What the analysis card shows, decided without a widget: the version it stands on among the
// window's run and the saved ones, the state table fed with it, the end of a run told once, and
// what can be exported. The steps before the first that needs the card are done before it opens.
class TestInsightCardController final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void steps_data();
    void steps();
};

void TestInsightCardController::initTestCase()
{
    // Qt's test mode moves the standard locations to test-only directories, so the tests do not
    // write into the user's real data locations.
    QStandardPaths::setTestModeEnabled(true);
}

void TestInsightCardController::steps_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shows");

    QTest::newRow("nothing yet") << QString() << u"nothing"_s;
    QTest::newRow("the latest saved version at once")
        << u"saved 1; saved 2"_s << u"saved v2 · 2/2 · bar with delete · exportable v2"_s;
    QTest::newRow("older and newer") << u"saved 1; saved 2; saved 3; older; older; newer"_s
                                     << u"saved v2 · 2/3 · bar with delete · exportable v2"_s;
    QTest::newRow("a new run stands on top wherever the card stood")
        << u"saved 1; saved 2; older; run 3"_s
        << u"window v3 · 3/3 · bar with delete · exportable v3 · told finished"_s;
    QTest::newRow("a run still streaming")
        << u"saved 1; hold 2"_s << u"window v2 · 2/2 · running · thinking · caret"_s;
    QTest::newRow("another startup streaming in the queue changes nothing")
        << u"run 1; queue"_s << u"window v1 · 1/1 · bar with delete · exportable v1 · told finished"_s;
    QTest::newRow("a saved version while another startup streams")
        << u"saved 1; queue"_s << u"saved v1 · 1/1 · bar with delete · exportable v1"_s;
    QTest::newRow("a failure before any text is said")
        << u"fail 1"_s << u"window without text · 1/1 · failed · try again · told failed"_s;
    QTest::newRow("a failure before any text stands above the saved versions")
        << u"saved 1; fail 2"_s << u"window without text · 2/2 · bar · failed · try again · told failed"_s;
    QTest::newRow("the saved versions stay reachable from a failure")
        << u"saved 1; fail 2; older"_s << u"saved v1 · 1/2 · bar with delete · exportable v1 · told failed"_s;
    // The failed run of version 2 was never saved, so run 3 takes its place as version 2 of 2
    // while its answer reads "v3". told keeps both endings.
    QTest::newRow("the next run takes the failure's place")
        << u"saved 1; fail 2; run 3"_s
        << u"window v3 · 2/2 · bar with delete · exportable v3 · told failed, finished"_s;
    QTest::newRow("a card made anew shows no failure before any text")
        << u"saved 1; fail 2; reopen"_s
        << u"saved v1 · 1/1 · bar with delete · exportable v1 · told failed"_s;
    QTest::newRow("a stopped run, told once")
        << u"hold 1; stop"_s
        << u"window v1 · 1/1 · bar with delete · stopped · exportable v1 · told stopped"_s;
    QTest::newRow("the reasoning folds away once the answer came")
        << u"think 1"_s
        << u"window v1 · 1/1 · reasoning closed · bar with delete · exportable v1 · told finished"_s;
    QTest::newRow("the reader's choice about the reasoning holds")
        << u"think 1; open"_s
        << u"window v1 · 1/1 · reasoning open · bar with delete · exportable v1 · told finished"_s;
    QTest::newRow("a new run forgets the choice")
        << u"think 1; open; think 2"_s
        << u"window v2 · 2/2 · reasoning closed · bar with delete · exportable v2 · told finished, finished"_s;
    // The card shows the other window's saved record. Nothing is exportable and nothing is told,
    // since that run streams in another view model.
    QTest::newRow("another window's run is written elsewhere")
        << u"saved 1; elsewhere 2"_s << u"elsewhere v2 · 2/2 · bar"_s;
    QTest::newRow("another window's run ends while an older version is shown")
        << u"saved 1; elsewhere 2; older; elsewhere stops"_s
        << u"saved v1 · 1/2 · bar with delete · exportable v1"_s;
    QTest::newRow("delete stands on the older version")
        << u"saved 1; saved 2; delete"_s << u"saved v1 · 1/1 · bar with delete · exportable v1"_s;
    QTest::newRow("undo brings the deleted version back")
        << u"saved 1; saved 2; delete; undo"_s << u"saved v2 · 2/2 · bar with delete · exportable v2"_s;
    QTest::newRow("deleting the window's run leaves nothing")
        << u"run 1; delete"_s << u"nothing · told finished"_s;
    // After the older, removed version is chosen, the card has no run to show. The position 1/2
    // remains, and the read failure is reported.
    QTest::newRow("a version deleted by another process cannot be read")
        << u"saved 1; saved 2; gone 1; older"_s << u"nothing · 1/2 · read failed"_s;
}

void TestInsightCardController::steps()
{
    QFETCH(QString, steps);
    QFETCH(QString, shows);

    Fixture f;
    QVERIFY(f.dir.isValid());
    for (const QString& step : steps.split(u"; "_s, Qt::SkipEmptyParts)) {
        f.run(step);
        // A QVERIFY or QFAIL inside run returns only from run, so the loop checks for failure
        // itself and names the step where it happened.
        if (QTest::currentTestFailed()) {
            QFAIL(qPrintable(u"at "_s + step));
        }
    }
    // Rows made only of "saved" steps, or with no steps at all, open the card here.
    if (!f.controller) {
        f.open();
    }
    QCOMPARE(f.describe(), shows);
}

// The controller's signals and the fake HTTP server need an event loop but no widgets, so a core
// application is enough.
QTEST_GUILESS_MAIN(TestInsightCardController)
#include "tst_insightcardcontroller.moc"
