#pragma once

#include <QLabel>

// A label that is one link and one Tab stop. A rich-text label whose links take the keyboard is two
// stops: Tab focuses the label, the next Tab its link. This one takes the focus once, opens its
// link with Enter or Space, and draws a ring while it has the focus.
class LinkLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkLabel)

public:
    explicit LinkLabel(QWidget* parent = nullptr);
    ~LinkLabel() override;

    // The link's text in that colour (a label's rich text takes its link colour from the style's
    // default palette, not its own). `href` is what linkActivated() carries, not an address.
    void setLink(const QString& href, const QString& text, const QColor& colour);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_href;
};
