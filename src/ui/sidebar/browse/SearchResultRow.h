#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// What the last scan or lookup found, under the bars: "共找到 137 个案例", and how many of them
// are shown when the list is narrowed; a lookup's single result has "清除搜索" beside it.
class SearchResultRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SearchResultRow)

public:
    explicit SearchResultRow(QWidget* parent = nullptr);
    ~SearchResultRow() override;

    // Hidden while nothing was found.
    void showCounts(qint64 total, int shown, bool canClearSearch);

    // In the colours of the sidebar's palette.
    void updateColours(const QPalette& palette);

signals:
    void clearSearchRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void showCountTexts();

    qint64 m_total = 0;
    int m_shown = 0;
    QLabel* m_label;
    QPushButton* m_clearButton;
};
