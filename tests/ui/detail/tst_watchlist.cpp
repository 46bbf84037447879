/*
 * Checks, in a shown window, that the detail pane's star button and note field write to an
 * AnalysisLibrary and follow changes made to that library from elsewhere. Each test builds a Pane,
 * which wires a CoreFixture, a library and an AppViewModel into a DetailView placed beside a line
 * edit. Selecting a startup through the model loads the star and the note for it. The failure
 * tests put the library under a plain file so nothing can be stored, then remove the file and wait
 * for the pane to recover.
 */
#include "CoreFixture.h"
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "detail/DetailView.h"
#include "detail/NoteEditor.h"
#include "detail/StarButton.h"
#include "library/AnalysisLibrary.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Copies the sample detail startup and gives it its own slug and name, so a test can hold several
// distinct startups; the slug is the key the library is queried with.
Startup startupNamed(const QString& slug)
{
    Startup startup = SampleStartups::detailStartup();
    startup.slug = slug;
    startup.name = u"Startup "_s + slug;
    return startup;
}

// The detail pane of a window with a library of its own, shown, with a field beside it to take
// the focus away.
class Pane
{
public:
    // An empty folder puts the library inside the Pane's own temporary dir, and a given path lets
    // a test aim it somewhere unwritable. The initializers rely on declaration order: dir is
    // declared before library, and library before model, so each exists before it is used.
    explicit Pane(const QString& folder = QString())
        : library(folder.isEmpty() ? dir.filePath(u"library"_s) : folder)
        , model(core.trustMRR, core.ollama, library)
    {
        model.setSettings(&core.settings);
        // The layout is parented to window, so view and elsewhere become the window's children and
        // are deleted with it.
        auto* layout = new QVBoxLayout(&window);
        view = new DetailView(model);
        elsewhere = new QLineEdit;
        layout->addWidget(view);
        layout->addWidget(elsewhere);
        window.resize(560, 700);
        window.show();
        // Focus and key events reach the widgets only once the window is exposed; a failure is
        // only warned about, and the checks that follow fail instead.
        if (!QTest::qWaitForWindowExposed(&window)) {
            qWarning("pane never exposed");
        }
    }

    // Each widget is found by object name inside the view, so these return null if the view has
    // not built it.
    StarButton* star() const { return view->findChild<StarButton*>(u"starButton"_s); }
    QPlainTextEdit* note() const { return view->findChild<QPlainTextEdit*>(u"noteField"_s); }
    QLabel* noteStatus() const { return view->findChild<QLabel*>(u"noteStatus"_s); }
    // Reads from the library, not from the field; a startup with no entry gives an empty string,
    // the same as an unsaved note.
    QString savedNote(const QString& slug)
    {
        const std::optional<LibraryEntry> entry = library.entry(slug).value();
        return entry ? entry->note : QString();
    }
    // Giving the note the focus first means that moving focus to elsewhere later is a focus loss
    // for the note.
    void type(const QString& text)
    {
        note()->setFocus();
        note()->moveCursor(QTextCursor::End);
        note()->insertPlainText(text);
    }

    CoreFixture core;
    QTemporaryDir dir;
    AnalysisLibrary library;
    AppViewModel model;
    QWidget window;
    DetailView* view = nullptr;
    QLineEdit* elsewhere = nullptr;
};

// Creates an empty file named blocked in dir; a library path beneath it cannot become a directory,
// so reads and writes fail until the file is removed.
QString blockedFolder(QTemporaryDir& dir)
{
    QString blocked = dir.filePath(u"blocked"_s);
    QFile blocker(blocked);
    blocker.open(QIODevice::WriteOnly);
    return blocked;
}

// The four ways a typed note can be left behind; each is one row of
// noteIsSavedWithoutBeingAskedTo.
enum class Leave { Debounce, FocusOut, OtherStartup, PaneClosed };

} // namespace

Q_DECLARE_METATYPE(Leave)

// The watchlist star beside the startup's name and the note under its card, stored in the
// library as the user makes them.
class TestWatchlist final : public QObject
{
    Q_OBJECT

private slots:
    void starIsStoredAndFollowsTheLibrary();
    void starThatCannotBeStoredStaysOff();
    void starFromAnAssistiveToolIsStoredOnce();
    void tabGoesFromTheStarThroughTheCardToTheNote();
    void noteIsSavedWithoutBeingAskedTo_data();
    void noteIsSavedWithoutBeingAskedTo();
    void noteThatCannotBeSavedStaysAndIsTriedAgain();
    void noteUnreadIsReadOnceTheLibraryWorks();
    void noteFromAnotherWindowShowsUnlessThisOneHasChanges();
};

void TestWatchlist::starIsStoredAndFollowsTheLibrary()
{
    Pane pane;
    const Startup startup = startupNamed(u"alpha"_s);
    pane.model.setSelectedStartup(startup);
    StarButton* star = pane.star();
    QVERIFY(star && star->isVisible());
    QVERIFY(!star->isChecked());
    QCOMPARE(star->accessibleName(), u"关注此项目"_s);

    // From the keyboard.
    star->setFocus(Qt::TabFocusReason);
    QTest::keyClick(star, Qt::Key_Space);
    QVERIFY(star->isChecked());
    QCOMPARE(star->accessibleName(), u"取消关注"_s);
    // The library holds the whole startup record alongside the star, not only its slug.
    QVERIFY(pane.library.isStarred(u"alpha"_s));
    QCOMPARE(pane.library.entry(u"alpha"_s).value()->record, startup);

    // Another window takes the star away; another startup shows its own.
    QVERIFY(pane.library.setStarred(startup, false).ok());
    QVERIFY(!star->isChecked());
    // Beta is starred before it is shown, so selecting it must load that state.
    QVERIFY(pane.library.setStarred(startupNamed(u"beta"_s), true).ok());
    pane.model.setSelectedStartup(startupNamed(u"beta"_s));
    QVERIFY(star->isChecked());
}

void TestWatchlist::starThatCannotBeStoredStaysOff()
{
    QTemporaryDir dir;
    // The library lives under the blocking file, so the click cannot be stored and the button must
    // return to off with the off name.
    Pane pane(blockedFolder(dir) + u"/library"_s);
    pane.model.setSelectedStartup(startupNamed(u"alpha"_s));
    QTest::mouseClick(pane.star(), Qt::LeftButton);
    QVERIFY(!pane.star()->isChecked());
    QCOMPARE(pane.star()->accessibleName(), u"关注此项目"_s);
}

// A screen reader's Toggle flips the button without a click: it is stored all the same, and a
// click is stored once.
void TestWatchlist::starFromAnAssistiveToolIsStoredOnce()
{
    Pane pane;
    pane.model.setSelectedStartup(startupNamed(u"alpha"_s));
    // Counts starredChanged emissions, so a single action that stored twice would show up as an
    // extra count.
    QSignalSpy stored(&pane.library, &AnalysisLibrary::starredChanged);
    QAccessibleInterface* star = QAccessible::queryAccessibleInterface(pane.star());
    QVERIFY(star && star->actionInterface());
    QVERIFY(star->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    star->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(pane.star()->isChecked());
    QVERIFY(pane.library.isStarred(u"alpha"_s));
    QCOMPARE(stored.size(), 1);

    // A click after the accessible toggle unstars, and a count of two shows one store per action.
    QTest::mouseClick(pane.star(), Qt::LeftButton);
    QVERIFY(!pane.library.isStarred(u"alpha"_s));
    QCOMPARE(stored.size(), 2);
}

void TestWatchlist::tabGoesFromTheStarThroughTheCardToTheNote()
{
    Pane pane;
    pane.model.setSelectedStartup(startupNamed(u"alpha"_s));
    // Another startup's card is made after the note: the order holds for it too.
    pane.model.setSelectedStartup(startupNamed(u"beta"_s));
    // The first card is gone once the loop has turned.
    QTRY_COMPARE(pane.view->findChildren<QWidget*>(u"generateButton"_s).size(), 1);
    auto* generate = pane.view->findChild<QWidget*>(u"generateButton"_s);
    QTRY_VERIFY(generate->isVisible());
    pane.star()->setFocus(Qt::TabFocusReason);
    // The record's links may come between; the card comes before the note.
    for (int i = 0; i < 5 && QApplication::focusWidget() != generate; ++i) {
        QVERIFY(QApplication::focusWidget() != pane.note());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), generate);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), pane.note());
}

void TestWatchlist::noteIsSavedWithoutBeingAskedTo_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::newRow("a moment after the last key") << Leave::Debounce;
    QTest::newRow("when the field loses the focus") << Leave::FocusOut;
    QTest::newRow("when another startup is shown") << Leave::OtherStartup;
    QTest::newRow("when the pane goes") << Leave::PaneClosed;
}

void TestWatchlist::noteIsSavedWithoutBeingAskedTo()
{
    QFETCH(Leave, leave);
    auto pane = std::make_unique<Pane>();
    pane->model.setSelectedStartup(startupNamed(u"alpha"_s));
    QCOMPARE(pane->note()->accessibleName(), u"笔记"_s);
    // The text is typed in two ways, inserted and then sent as key clicks, and both must end up in
    // the saved note.
    pane->type(u"续费率待核实"_s);
    QTest::keyClicks(pane->note(), u" MRR?"_s);
    const QString typed = u"续费率待核实 MRR?"_s;
    // Not at every key.
    QCOMPARE(pane->savedNote(u"alpha"_s), QString());

    switch (leave) {
    case Leave::Debounce:
        // QTRY polls with its default timeout, so the save must happen on its own after a pause
        // with no other event.
        QTRY_COMPARE(pane->savedNote(u"alpha"_s), typed);
        break;
    case Leave::FocusOut:
        // Saving on focus loss is checked without waiting, so it must happen as the focus moves.
        pane->elsewhere->setFocus(Qt::TabFocusReason);
        QCOMPARE(pane->savedNote(u"alpha"_s), typed);
        break;
    case Leave::OtherStartup:
        // Switching startups stores alpha's note and clears the field for beta, which has none;
        // switching back reloads the text from the library.
        pane->model.setSelectedStartup(startupNamed(u"beta"_s));
        QCOMPARE(pane->savedNote(u"alpha"_s), typed);
        QCOMPARE(pane->note()->toPlainText(), QString());
        pane->model.setSelectedStartup(startupNamed(u"alpha"_s));
        QCOMPARE(pane->note()->toPlainText(), typed);
        break;
    case Leave::PaneClosed: {
        // A second library on the same folder reads what the deleted view left stored; section
        // drops the last path component of the library's file path to get that folder.
        AnalysisLibrary library(pane->library.filePath().section(u'/', 0, -2));
        delete pane->view;
        QCOMPARE(library.entry(u"alpha"_s).value()->note, typed);
        break;
    }
    }
}

void TestWatchlist::noteThatCannotBeSavedStaysAndIsTriedAgain()
{
    QTemporaryDir dir;
    const QString blocked = blockedFolder(dir);
    Pane pane(blocked + u"/library"_s);
    pane.model.setSelectedStartup(startupNamed(u"alpha"_s));
    pane.type(u"要记下的事"_s);
    // The focus loss tries to save and fails, so the status label must show and the typed text
    // must stay in the field.
    pane.elsewhere->setFocus(Qt::TabFocusReason);
    QVERIFY(pane.noteStatus()->isVisible());
    QVERIFY(pane.noteStatus()->text().startsWith(u"笔记尚未保存："_s));
    QCOMPARE(pane.note()->toPlainText(), u"要记下的事"_s);

    // With the file gone, the editor must retry by itself; the wait allows NoteEditor::retryMs
    // plus 5 s, and the status hides once the save succeeds.
    QVERIFY(QFile::remove(blocked));
    QTRY_VERIFY_WITH_TIMEOUT(!pane.noteStatus()->isVisible(), NoteEditor::retryMs + 5000);
    QCOMPARE(pane.savedNote(u"alpha"_s), u"要记下的事"_s);
}

// The library could not be opened when the note was shown: the note is read once it can be, and
// the words that it could not be go.
void TestWatchlist::noteUnreadIsReadOnceTheLibraryWorks()
{
    QTemporaryDir dir;
    const QString blocked = blockedFolder(dir);
    Pane pane(blocked + u"/library"_s);
    pane.model.setSelectedStartup(startupNamed(u"alpha"_s));
    // The note cannot be read when alpha is selected, so the status reports the read failure.
    QVERIFY(pane.noteStatus()->isVisible());
    QVERIFY(pane.noteStatus()->text().startsWith(u"未能读取笔记"_s));

    QVERIFY(QFile::remove(blocked));
    // Written meanwhile by another process; then this one saves something else.
    QVERIFY(AnalysisLibrary(blocked + u"/library"_s).setNote(startupNamed(u"alpha"_s), u"别处写下的"_s).ok());
    // This change goes through the pane's own library; the note must then be read again and show
    // the other process's text.
    QVERIFY(pane.library.setStarred(startupNamed(u"beta"_s), true).ok());
    QTRY_VERIFY(!pane.noteStatus()->isVisible());
    QCOMPARE(pane.note()->toPlainText(), u"别处写下的"_s);
}

void TestWatchlist::noteFromAnotherWindowShowsUnlessThisOneHasChanges()
{
    Pane pane;
    const Startup startup = startupNamed(u"alpha"_s);
    pane.model.setSelectedStartup(startup);
    // An outside change shows in the field at once while the field has no edits of its own.
    QVERIFY(pane.library.setNote(startup, u"另一个窗口写的"_s).ok());
    QCOMPARE(pane.note()->toPlainText(), u"另一个窗口写的"_s);

    // Changes of its own on the way: they are not overwritten, and they win when saved.
    pane.type(u"，这里补充"_s);
    // A second outside change arrives while the field holds unsaved typing; the field keeps its
    // text, and the focus loss then stores that text over the outside one.
    QVERIFY(pane.library.setNote(startup, u"又改了"_s).ok());
    QCOMPARE(pane.note()->toPlainText(), u"另一个窗口写的，这里补充"_s);
    pane.elsewhere->setFocus(Qt::TabFocusReason);
    QCOMPARE(pane.savedNote(u"alpha"_s), u"另一个窗口写的，这里补充"_s);
}

QUARNEL_UI_TEST_MAIN(TestWatchlist)
#include "tst_watchlist.moc"
