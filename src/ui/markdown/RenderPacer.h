#pragma once

#include <QObject>
#include <QTimer>

// Decides when a changed text goes to the renderer page. Per frame, a change is due once the frame
// of the previous render has ended and the page has finished that render, always with the latest
// text: a model writing faster than that costs one render per frame, and a page that falls behind
// (a long answer) gets fewer. Otherwise every change is due at once.
//
// A frame is 100 ms. Every render makes the engine compose and hand over a new picture of its whole
// view, which in software costs far more than the rendering itself, and the whole process tree's
// processor time follows the number of renders; ten updates a second still show the text flowing.
class RenderPacer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RenderPacer)

public:
    static constexpr int frameMs = 100;

    explicit RenderPacer(QObject* parent = nullptr);

    bool isPerFrame() const { return m_perFrame; }
    void setPerFrame(bool perFrame);

    // A change waits for its turn.
    bool isPending() const { return m_pending; }

    // The text changed: `due` now or once the page is free and the frame has ended.
    void changed();
    // The change waiting is due now, whatever the frame or the page: the end of a stream is not
    // kept waiting. The page takes render calls in order, so one still running comes first.
    void flush();
    // A render was sent (by `due` or otherwise): a frame starts, and the page is busy until
    // finished().
    void started();
    // The page has finished the render sent last.
    void finished();
    // The page takes nothing for now (it is loading again): what waits is dropped, and no render
    // is awaited.
    void clear();

signals:
    // Send the latest text now, and call started() if it was sent.
    void due();

private:
    void fire();

    bool m_perFrame = true;
    bool m_pending = false;
    bool m_rendering = false;
    QTimer m_frame;
};
