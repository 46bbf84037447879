#include "ModelStream.h"
#include "detail/run/RunSummary.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(AnalysisRun)

// What the card and the stop bar say about a run, from known figures.
class TestRunSummary final : public QObject
{
    Q_OBJECT

private slots:
    void statistics_data();
    void statistics();
    void elapsed_data();
    void elapsed();
};

void TestRunSummary::statistics_data()
{
    QTest::addColumn<AnalysisRun>("run");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("warning");

    AnalysisRun run;
    run.model = u"gemma3:4b"_s;
    run.options.contextLength = 8192;
    run.statistics = ModelStream::finalStatistics();
    QTest::newRow("every figure")
        << run
        << u"gemma3:4b · 生成 266 token · 32.7 token/秒 · 提示 1,890 token · 加载 41 毫秒 · 总计 9.1 秒"_s
        << QString();

    AnalysisRun slow = run;
    slow.statistics->loadDuration = 48500ms;
    slow.statistics->totalDuration = 125s;
    slow.statistics->evalCount = 12345;
    QTest::newRow("a cold load and a long answer")
        << slow
        << u"gemma3:4b · 生成 12,345 token · 1519.7 token/秒 · 提示 1,890 token · 加载 48.5 秒 · 总计 2 分 05 秒"_s
        << QString();

    AnalysisRun sparse = run;
    sparse.statistics = GenerateStatistics {};
    sparse.statistics->evalCount = 10;
    sparse.statistics->evalDuration = 0ns;
    QTest::newRow("only what the server sent") << sparse << u"gemma3:4b · 生成 10 token"_s << QString();

    AnalysisRun none = run;
    none.statistics.reset();
    QTest::newRow("no final object: no line") << none << QString() << QString();

    AnalysisRun full = run;
    full.statistics->promptEvalCount = 8192;
    QTest::newRow("the prompt filled the context")
        << full
        << u"gemma3:4b · 生成 266 token · 32.7 token/秒 · 提示 8,192 token · 加载 41 毫秒 · 总计 9.1 秒"_s
        << u"提示已占满上下文长度（8,192 token），开头部分可能被截去；可在设置中调大上下文长度。"_s;

    AnalysisRun unknownContext = full;
    unknownContext.options.contextLength.reset();
    QTest::newRow("no context length asked: no warning")
        << unknownContext
        << u"gemma3:4b · 生成 266 token · 32.7 token/秒 · 提示 8,192 token · 加载 41 毫秒 · 总计 9.1 秒"_s
        << QString();
}

void TestRunSummary::statistics()
{
    QFETCH(AnalysisRun, run);
    QFETCH(QString, line);
    QFETCH(QString, warning);
    QCOMPARE(RunSummary::statistics(run), line);
    QCOMPARE(RunSummary::contextWarning(run), warning);
}

void TestRunSummary::elapsed_data()
{
    QTest::addColumn<AnalysisRun::Phase>("phase");
    QTest::addColumn<std::chrono::milliseconds>("time");
    QTest::addColumn<QString>("text");

    using Phase = AnalysisRun::Phase;
    QTest::newRow("just started") << Phase::Connecting << 400ms << u"连接中 · 0 秒"_s;
    QTest::newRow("a cold model") << Phase::LoadingModel << 47900ms << u"加载模型中 · 47 秒"_s;
    QTest::newRow("reasoning past a minute")
        << Phase::Reasoning << std::chrono::milliseconds(65s) << u"思考中 · 1 分 05 秒"_s;
    QTest::newRow("writing") << Phase::Writing << std::chrono::milliseconds(754s)
                             << u"撰写中 · 12 分 34 秒"_s;
}

void TestRunSummary::elapsed()
{
    QFETCH(AnalysisRun::Phase, phase);
    QFETCH(std::chrono::milliseconds, time);
    QFETCH(QString, text);
    QCOMPARE(RunSummary::progress(phase, time), text);
}

QTEST_APPLESS_MAIN(TestRunSummary)
#include "tst_runsummary.moc"
