// Gallery pictures of the hit grid and the Hit Rate lane, each over an edited build of its own.
#include "PatternGallery.h"

#include "editor/HitGrid.h"
#include "editor/RateLane.h"
#include "engine/Records.h"
#include "processor/PluginProcessor.h"
#include "ui/Look.h"

namespace gallery
{
namespace
{
void setPlain (QuillonAudioProcessor& p, const char* id, float plain)
{
    if (auto* parameter = p.apvts.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

/** The panel the PATTERN page's sections give the views. */
class OnPanel : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { g.fillAll (ui::themeOf (*this).panelColour()); }
};

/** A 16-bar build whose edited hits speed up page by page, with a held hit, a stretched one and
    a one-beat drop gap, shown on one of its two bar pages while playing. */
class HitGridExhibit : public OnPanel
{
public:
    explicit HitGridExhibit (int barPage)
    {
        setPlain (processor, "length", 4.0f);  // 16 bars
        setPlain (processor, "dropGap", 3.0f); // one beat

        std::vector<ql::Hit> hits;
        const auto add = [&hits] (double time, double duration = 0.0)
        {
            ql::Hit h;
            h.time = time;
            h.duration = duration;
            hits.push_back (h);
        };
        for (int bar = 0; bar < 16; ++bar)
        {
            const double step = bar < 4 ? 1.0 : bar < 8 ? 0.5 : bar < 12 ? 0.25 : 0.125;
            for (double t = 0.0; t < 4.0 - 1.0e-9; t += step)
                if (! (bar == 6 && t > 0.0 && t < 3.0))
                    add (4.0 * bar + t);
        }
        add (25.0, 6.0); // a held hit over two rows; the hits it covers go
        hits.erase (std::remove_if (hits.begin(), hits.end(), [] (const ql::Hit& h) { return h.time > 25.0 && h.time < 31.0; }),
                    hits.end());
        processor.setHits (hits);

        processor.isPlaying = true;
        processor.playPosition = barPage == 0 ? 14.5 : 45.25;

        grid.page = barPage;
        grid.setBounds (0, 0, 980, 330);
        addAndMakeVisible (grid);
        setSize (980, 330);
    }

private:
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    HitGrid grid { processor };
};

/** An 8-bar rate pattern, synced, drawn with points or stepped beat by beat. */
class RateLaneExhibit : public OnPanel
{
public:
    explicit RateLaneExhibit (int tool)
    {
        setPlain (processor, "pattern", (float) ql::ratePatternIndex);
        setPlain (processor, "length", 3.0f); // 8 bars
        setPlain (processor, "hitSync", 1.0f);

        lane.setBounds (0, 0, 480, 220);
        addAndMakeVisible (lane);
        setSize (480, 220);

        if (tool == RateLane::toolPoints)
        {
            processor.setPoints (ql::laneHitRate, { { 0.0f, 1.0f / 9.0f, 0.0f },
                                                    { 0.375f, 3.0f / 9.0f, -0.6f },
                                                    { 0.625f, 5.0f / 9.0f, 0.0f },
                                                    { 0.75f, 4.0f / 9.0f, 0.5f },
                                                    { 1.0f, 7.0f / 9.0f, 0.0f } });
        }
        else
        {
            processor.resetLane (ql::laneHitRate);
            lane.tool = tool;
            const auto plot = lane.plotArea();
            const int levels[] = { 1, 1, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 5, 6, 6, 7 };
            for (int beat = 0; beat < 32; ++beat)
            {
                const float v = (float) levels[beat / 2] / 9.0f;
                lane.write ({ plot.getX() + (beat + 0.5f) / 32.0f * plot.getWidth(), plot.getBottom() - v * plot.getHeight() });
            }
        }

        processor.isPlaying = true;
        processor.playPosition = 19.0;
    }

private:
    QuillonAudioProcessor processor { QuillonAudioProcessor::Edition::instrument };
    RateLane lane { processor };
};
} // namespace

std::vector<Exhibit> patternExhibits()
{
    return {
        { "hit-grid", [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<HitGridExhibit> (0); } },
        { "hit-grid-bars-9-16", [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<HitGridExhibit> (1); } },
        { "rate-lane-drawn", [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<RateLaneExhibit> (RateLane::toolPoints); } },
        { "rate-lane-stepped", [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<RateLaneExhibit> (RateLane::toolStep); } },
    };
}

} // namespace gallery
