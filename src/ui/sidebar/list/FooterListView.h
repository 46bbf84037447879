#pragma once

#include <QListView>
#include <QPointer>

// A list view that shows one widget after its last row, scrolling with the rows, so it reads as
// the list's end without being a row of the model. The footer is as wide as the viewport and as
// tall as its size hint allows; a hidden footer takes no room.
class FooterListView final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FooterListView)

public:
    explicit FooterListView(QWidget* parent = nullptr);
    ~FooterListView() override;

    // Takes the widget into the viewport; the view owns it from then on.
    void setFooter(QWidget* footer);
    QWidget* footer() const { return m_footer; }
    // There is a footer and it is not hidden.
    bool showsFooter() const;

    // What a click on the row does, for assistive technology's press action.
    void clickRow(const QModelIndex& index);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the rows end, in the contents' coordinates.
    int rowsHeight() const;
    int footerHeight() const;
    void placeFooter();

    QPointer<QWidget> m_footer;
};
