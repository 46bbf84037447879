#pragma once

#include "markdown/BandGeometry.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRect>

// Keeps the engine's view of a Markdown web view on the band around what the scroll area around it
// shows (see BandGeometry), following the area's scrolling and resizing.
class ViewBand final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewBand)

public:
    // `host` is the web view; `engineView` the engine's view inside it, placed on the band.
    explicit ViewBand(QWidget& host);

    void setEngineView(QWidget* engineView);
    // Looks for the scroll area around the host again (it was shown, or moved).
    void followScrollArea();
    // Places the band for the host's current size and the area's current scroll position.
    void update();
    // A new page starts scrolled to the top: the band goes back there.
    void reset();

    QRect rect() const { return m_band.rect; }
    int pageOffset() const { return m_band.pageOffset; }
    // The height of the scroll area's viewport; 0 outside one.
    int viewportHeight() const;

signals:
    // The page must be scrolled to `offset`, the band's new top.
    void pageOffsetChanged(int offset);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_host;
    QPointer<QWidget> m_engineView;
    QPointer<QWidget> m_viewport;
    QMetaObject::Connection m_scrollConnection;
    BandGeometry::Band m_band;
};
