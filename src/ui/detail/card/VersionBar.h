#pragma once

#include "common/Theme.h"
#include "detail/card/InsightCardState.h"

#include <QWidget>

class QLabel;
class QToolButton;

// The card's row for the saved versions of an analysis: older and newer (‹ 2 / 3 ›), when and by
// which model the one shown was made, its mark when it is not whole, and deleting it.
class VersionBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VersionBar)

public:
    explicit VersionBar(QWidget* parent = nullptr);
    ~VersionBar() override;

    // `index` counts from the newest (0); the label counts from the oldest (1).
    void setPosition(qsizetype index, qsizetype count);
    // When and by which model, e.g. "2024-05-01 14:32 · qwen3:8b".
    void setDescription(const QString& description);
    void setDeletable(bool deletable);
    // How the version shown ended, when it is not whole: "已停止", "已截断", "失败"…
    void setMark(InsightCardState::Mark mark);

    // A mark in a word, and its colour: orange for an answer that is there but not whole, red for a
    // failure, blue for one still being written elsewhere. Empty for none.
    static QString markText(InsightCardState::Mark mark);
    // A small symbol button as the bar's own: older, newer, delete.
    static QToolButton* symbolButton(QStringView symbol, const QString& objectName, QWidget* parent);
    static Theme::Color markTint(InsightCardState::Mark mark);

    QToolButton* olderButton() const { return m_older; }
    QToolButton* newerButton() const { return m_newer; }
    QToolButton* deleteButton() const { return m_delete; }

signals:
    void olderClicked();
    void newerClicked();
    void deleteClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showPosition();
    void updateColours();

    QToolButton* m_older;
    QLabel* m_position;
    QToolButton* m_newer;
    QLabel* m_description;
    QLabel* m_mark;
    QToolButton* m_delete;
    InsightCardState::Mark m_shownMark = InsightCardState::Mark::None;
    qsizetype m_index = 0;
    qsizetype m_count = 0;
};
