#pragma once

#include "detail/card/InsightCardState.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

// A bar along the bottom of the detail pane that keeps the card's actions in reach once its header
// has scrolled out of view: the mark of the analysis shown (stopped, cut, failed…), its place among
// the saved versions with older and newer, copy, export and regenerate.
class CardActionBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardActionBar)

public:
    // How long the copy button confirms a copy.
    static constexpr int copiedConfirmationMs = 2000;

    explicit CardActionBar(QWidget* parent = nullptr);
    ~CardActionBar() override;

    // What the card shows, and where among `count` versions (`index` counts from the newest).
    void display(const InsightCardState::Shown& show, qsizetype index, qsizetype count);
    void confirmCopy();

    QSize minimumSizeHint() const override;

signals:
    void copyClicked();
    void exportClicked();
    void regenerateClicked();
    void olderClicked();
    void newerClicked();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    void updateColours();
    void updateCopyButton();
    void showPosition();
    // A button's words: on it while the bar has room, in its tip and its name always.
    void label(QPushButton* button, const QString& text);
    void fitLabels();
    int labelledWidth() const;

    QLabel* m_mark;
    QToolButton* m_older;
    QLabel* m_position;
    QToolButton* m_newer;
    QPushButton* m_copy;
    QPushButton* m_export;
    QPushButton* m_regenerate;
    InsightCardState::Mark m_shownMark = InsightCardState::Mark::None;
    qsizetype m_index = 0;
    qsizetype m_count = 0;
    bool m_copied = false;
    // Too narrow for the buttons' words (a small window, a long language): icons alone.
    bool m_compact = false;
};
