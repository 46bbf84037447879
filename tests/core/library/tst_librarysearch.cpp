#include "LibraryFixture.h"
#include "library/AnalysisLibrary.h"
#include "library/lists/AnalysedStartups.h"
#include "library/lists/LibraryFilter.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using LibraryFixture::record;
using LibraryFixture::runOf;

// What the library's list keeps for a search and the starred-only filter, and which startups have
// a saved analysis.
class TestLibrarySearch final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void filterKeeps_data();
    void filterKeeps();
    void analysedStartupsFollowTheLibrary();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AnalysisLibrary> m_library;
};

void TestLibrarySearch::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_library = std::make_unique<AnalysisLibrary>(m_dir->path());

    // alpha: an answer; beta: a note, starred; gamma: a note with wildcards; delta: only a reasoning.
    const qint64 alpha = m_library->beginRun(runOf(u"alpha"_s)).value();
    QVERIFY(
        m_library
            ->finishRun(alpha, RunEnd {RunOutcome::Finished, {}, {}, {u"客户留存 Excellent"_s, u"想想"_s}})
            .ok());
    QVERIFY(m_library->setNote(record(u"beta"_s, u"Beta"_s), u"定价偏低"_s).ok());
    QVERIFY(m_library->setStarred(record(u"beta"_s, u"Beta"_s), true).ok());
    QVERIFY(m_library->setNote(record(u"gamma"_s), u"毛利 40%_以上"_s).ok());
    const qint64 delta = m_library->beginRun(runOf(u"delta"_s)).value();
    QVERIFY(m_library->finishRun(delta, RunEnd {RunOutcome::Finished, {}, {}, {u"结论"_s, u"隐藏的推理"_s}})
                .ok());
}

void TestLibrarySearch::filterKeeps_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("starredOnly");
    QTest::addColumn<QStringList>("slugs");

    QTest::newRow("nothing asked") << QString() << false
                                   << QStringList {u"delta"_s, u"alpha"_s, u"gamma"_s, u"beta"_s};
    QTest::newRow("a name") << u"BETA"_s << false << QStringList {u"beta"_s};
    QTest::newRow("a note") << u"定价"_s << false << QStringList {u"beta"_s};
    QTest::newRow("an answer, Latin case ignored") << u"excellent"_s << false << QStringList {u"alpha"_s};
    QTest::newRow("the reasoning is not the analysis") << u"推理"_s << false << QStringList {};
    QTest::newRow("% is a letter") << u"40%"_s << false << QStringList {u"gamma"_s};
    QTest::newRow("% matches no other text") << u"%"_s << false << QStringList {u"gamma"_s};
    QTest::newRow("_ matches no other letter") << u"毛利_"_s << false << QStringList {};
    QTest::newRow("starred only") << QString() << true << QStringList {u"beta"_s};
    QTest::newRow("starred and searched") << u"留存"_s << true << QStringList {};
}

void TestLibrarySearch::filterKeeps()
{
    QFETCH(QString, text);
    QFETCH(bool, starredOnly);
    QFETCH(QStringList, slugs);

    const LibraryResult<QList<LibraryEntry>> entries = m_library->entries(LibraryFilter {text, starredOnly});
    QVERIFY(entries.ok());
    QStringList listed;
    for (const LibraryEntry& entry : entries.value()) {
        listed.append(entry.record.slug);
    }
    if (text.isEmpty() && !starredOnly) {
        // Newest first depends on the clock's steps; the set is what counts.
        std::ranges::sort(listed);
        std::ranges::sort(slugs);
    }
    QCOMPARE(listed, slugs);
}

void TestLibrarySearch::analysedStartupsFollowTheLibrary()
{
    AnalysedStartups analysed(*m_library);
    QVERIFY(analysed.contains(u"alpha"_s));
    QVERIFY(!analysed.contains(u"beta"_s));

    QSignalSpy changed(&analysed, &AnalysedStartups::changed);
    QVERIFY(m_library->beginRun(runOf(u"beta"_s)).ok());
    QVERIFY(!changed.isEmpty());
    QVERIFY(analysed.contains(u"beta"_s));
}

QTEST_GUILESS_MAIN(TestLibrarySearch)
#include "tst_librarysearch.moc"
