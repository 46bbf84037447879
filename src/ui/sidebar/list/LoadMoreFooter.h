#pragma once

#include <QWidget>

class ActivityIndicator;
class QPushButton;

// The end of the list while a next page can be had: the "加载更多案例" button, which shows a
// spinner in place of its text while the page loads. Reached with Tab while out of sight, it
// scrolls the list it ends until it is in view.
class LoadMoreFooter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadMoreFooter)

public:
    // `focusFallback` takes the keyboard focus when the button gives it up by disabling itself.
    explicit LoadMoreFooter(QWidget& focusFallback, QWidget* parent = nullptr);
    ~LoadMoreFooter() override;

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }

    // As tall as a row of the list, so it reads as one more.
    void setRowHeight(int height);
    QSize sizeHint() const override;

signals:
    void loadMoreRequested();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retranslate();
    void scrollIntoView();
    QWidget& m_focusFallback;
    QPushButton* m_button;
    ActivityIndicator* m_spinner;
    int m_rowHeight = 0;
    bool m_loading = false;
};
