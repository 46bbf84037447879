#pragma once

#include "service/Startup.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class AnalysisLibrary;
class QLabel;
class QPlainTextEdit;

// "笔记": the user's plain-text note on the startup shown, saved as it is typed (a moment after
// the last key), when the field loses the focus, when another startup is shown and when the
// editor goes (its window closes, the application quits). A note that cannot be saved stays in the
// field, is said to be unsaved and is tried again until it is saved; one that could not be read is
// read again once the library opens or saves. A note changed in another window shows here unless
// this one has changes of its own.
class NoteEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoteEditor)

public:
    static constexpr int saveDelayMs = 800;
    static constexpr int retryMs = 3000;

    explicit NoteEditor(AnalysisLibrary& library, QWidget* parent = nullptr);
    // Saves what is not saved yet.
    ~NoteEditor() override;

    // Saves the note of the startup shown before, then shows this one's.
    void setStartup(const Startup& startup);

    QString text() const;
    // The field holds changes the library does not have yet.
    bool hasUnsavedChanges() const { return m_dirty; }
    // Saves now, if anything waits; true when nothing is left unsaved.
    bool save();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void edited();
    void takeNote(const QString& slug, const QString& note);
    // The library opened or saved after it could not: what waits is saved, what failed is read.
    void libraryWorks();
    void readNote();
    void fitHeight();
    void updateColours();

    AnalysisLibrary& m_library;
    std::optional<Startup> m_record;
    bool m_dirty = false;
    bool m_showing = false;
    bool m_readFailed = false;
    QTimer m_saveTimer;
    QLabel* m_title;
    QPlainTextEdit* m_field;
    QLabel* m_status;
};
