#pragma once

#include <QWebEngineView>

class QWheelEvent;

// A web view that never scrolls itself: wheel events over it go to the widgets around it, so the
// enclosing scroll area scrolls while the pointer is over the rendered text. Its context menu
// offers only what fits a read-only text (copy, select all, copy a link's address).
class PassThroughWebView final : public QWebEngineView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PassThroughWebView)

public:
    explicit PassThroughWebView(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Offers the event to each ancestor in turn until one accepts it.
    void forwardWheel(const QWheelEvent& event, const QWidget& source);
};
