#pragma once

#include <QObject>
#include <QTimer>

// Decides when a changed text goes to the renderer page. Per frame, the first change of a quiet
// spell is due at once and later ones wait for the frame to end, so a model writing faster than the
// screen refreshes costs one render per frame, carrying the latest text. Otherwise every change is
// due at once.
class RenderPacer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RenderPacer)

public:
    static constexpr int frameMs = 16;

    explicit RenderPacer(QObject* parent = nullptr);

    bool isPerFrame() const { return m_perFrame; }
    void setPerFrame(bool perFrame);

    // A change waits for its frame.
    bool isPending() const { return m_pending; }

    // The text changed: `due` now or at the end of the frame.
    void changed();
    // The page takes nothing for now (it is loading again): what waits is dropped.
    void clear();
    // Something was sent outside the pacer (the ready-time render): a frame starts.
    void startFrame();

signals:
    // Send the latest text now.
    void due();

private:
    void fire();

    bool m_perFrame = true;
    bool m_pending = false;
    QTimer m_frame;
};
