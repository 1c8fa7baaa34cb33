/*
 * Reads visibility up the parent chain on every call, but asks whether the window is minimised
 * only when the peer changes or the cached answer is older than intervalMs.
 */
#include "editor/ShowingWatch.h"

ShowingWatch::ShowingWatch (juce::Component& v)
    : minimised ([] (juce::ComponentPeer& peer) { return peer.isMinimised(); }),
      view (v)
{
}

bool ShowingWatch::showing (double nowMs)
{
    for (const auto* c = &view; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    auto* peer = view.getPeer();
    if (peer == nullptr)
    {
        // Forgetting the peer makes the next window found be asked at once.
        askedPeer = nullptr;
        return false;
    }

    const double since = nowMs - askedAtMs;
    if (peer != askedPeer || ! (since > 0.0 && since < intervalMs))
    {
        askedPeer = peer;
        askedAtMs = nowMs;
        wasMinimised = minimised (*peer);
    }
    return ! wasMinimised;
}
