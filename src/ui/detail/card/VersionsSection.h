#pragma once

#include "detail/card/InsightCardState.h"
#include "state/AnalysisRun.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class StartupVersions;
class VersionBar;

// Under the card's header: the bar that steps through the startup's saved versions and deletes the
// one shown, a line while the window's run cannot be saved (or the versions cannot be read), and
// for a while after a delete the offer to undo it.
class VersionsSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VersionsSection)

public:
    // How long the line that offers to undo a delete stays.
    static constexpr int undoVisibleMs = 15000;

    explicit VersionsSection(StartupVersions& versions, QWidget* parent = nullptr);
    ~VersionsSection() override;

    // `run` is what the card shows, `index` its place among `count` versions, newest first.
    void display(const InsightCardState::Shown& show, const std::optional<AnalysisRun>& run, qsizetype index,
        qsizetype count);
    // One step towards the older (+1) or the newer (-1) versions.
    void step(int towardsOlder);

signals:
    // A step, a delete or an undo changed what the card shows.
    void heightChanged();
    // The part of the section that had the keyboard focus is gone: the card finds it a place.
    void focusWanted();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void deleteShown();
    void undoDelete();
    void showUndo(const QString& text, bool canUndo);
    void updateVisibility();
    void updateColours();

    StartupVersions& m_versions;
    VersionBar* m_bar = nullptr;
    QLabel* m_libraryLine = nullptr;
    QWidget* m_undoRow = nullptr;
    QLabel* m_undoLabel = nullptr;
    QPushButton* m_undoButton = nullptr;
    QTimer m_undoTimer;
};
