/*
 * Builds the list of single-widget exhibits and renders them into PNG files, one per theme.
 * widgetExhibits combines a few local widget makers with the rows from the other gallery files.
 * render places one exhibit on a Stage that carries a theme's look and window colour, then
 * snapshots it. writeAll renders every exhibit in the first theme, and only those marked
 * everyTheme in the remaining themes. Each render makes a fresh component from the same Context.
 */
#include "Gallery.h"

#include "BandGallery.h"
#include "GalleryLayout.h"
#include "LaneGallery.h"
#include "PatternGallery.h"
#include "SequencerGallery.h"
#include "TopBarGallery.h"
#include "ui/Attach.h"
#include "ui/Bar.h"
#include "ui/Caption.h"
#include "ui/ColourTables.h"
#include "ui/Knob.h"
#include "ui/Look.h"
#include "ui/PercentText.h"
#include "ui/Section.h"

namespace gallery
{
namespace
{
/** A knob on the "reverb" amount, unattached to any lane, so it wears the theme's accent. */
class KnobExhibit : public juce::Component
{
public:
    // A null property and a negative live value each mean that flag is left unset, so
    // knob(nullptr, -1.0) pictures the plain knob.
    KnobExhibit (Context& context, const char* property, double live)
    {
        // -1 leaves the knob tied to no lane.
        ui::setupKnob (*this, knob, context.state, "reverb", "Reverb", -1);
        ui::percentText (knob.slider, 1.0f, "%", {});
        // Synchronous notification makes the slider's listeners run before this constructor
        // returns, so the snapshot shows the settled value.
        knob.slider.setValue (knobValue, juce::sendNotificationSync);

        if (live >= 0.0)
            knob.slider.getProperties().set ("live", live);
        if (property != nullptr)
            knob.slider.getProperties().set (property, true);

        knob.slider.setBounds (knobSlider);
        knob.caption.setBounds (knobCaption);
        setSize (80, 108);
    }

private:
    ui::Knob knob;
};

class BarExhibit : public juce::Component
{
public:
    BarExhibit()
    {
        addAndMakeVisible (slider);
        slider.setRange (0.0, 1.0);
        slider.setValue (barValue, juce::dontSendNotification);
        slider.setBounds (bar);
        setSize (140, 40);
    }

    // This runs when the stage's look reaches the bar, including through render's
    // sendLookAndFeelChange, so the accent is taken from the theme being pictured. Alpha 0x8C is
    // 140 of 255, about 55 %.
    void lookAndFeelChanged() override
    {
        // The bar colour follows the theme it is shown in.
        ui::makeBar (slider, ui::themeOf (*this).accentColour().withAlpha ((juce::uint8) 0x8C));
        ui::percentText (slider, 1.0f, "%", "Swing ");
    }

private:
    juce::Slider slider;
};

class SectionExhibit : public juce::Component
{
public:
    SectionExhibit() { setSize (260, 120); }

    void paint (juce::Graphics& g) override
    {
        ui::drawSection (g, ui::themeOf (*this), section, "REVERB", ui::laneColour (4), "room, hall and plate");
    }
};

class CaptionExhibit : public juce::Component
{
public:
    CaptionExhibit()
    {
        ui::styleCaption (label, "Caption");
        addAndMakeVisible (label);
        label.setBounds (caption);
        setSize (120, 36);
    }

private:
    juce::Label label;
};

/** Holds the look of one theme and paints the window colour behind the exhibit. */
class Stage : public juce::Component
{
public:
    // The look member is built before the body sets it, and it is set on the stage so the exhibit
    // under it inherits that theme.
    explicit Stage (int themeIndex) : look (themeIndex) { setLookAndFeel (&look); }
    ~Stage() override
    {
        // The stage owns the content render released to it, so the children are deleted here,
        // before the look is detached and the look member destroyed.
        deleteAllChildren();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (look.theme().windowColour()); }

private:
    ui::Look look;
};
} // namespace

std::vector<Exhibit> widgetExhibits()
{
    const auto knob = [] (const char* property, double live)
    {
        return [property, live] (Context& c) -> std::unique_ptr<juce::Component>
        { return std::make_unique<KnobExhibit> (c, property, live); };
    };

    std::vector<Exhibit> exhibits {
        { "knob", knob (nullptr, -1.0) },
        { "knob-live", knob (nullptr, knobLive) },
        { "knob-bipolar", knob ("liveBipolar", knobLiveBipolar) },
        { "knob-off", knob ("off", -1.0) },
        { "bar", [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<BarExhibit>(); } },
        { "section", [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<SectionExhibit>(); } },
        { "caption", [] (Context&) -> std::unique_ptr<juce::Component> { return std::make_unique<CaptionExhibit>(); } },
    };

    for (auto& e : patternExhibits())
        exhibits.push_back (std::move (e));
    for (auto& e : sequencerExhibits())
        exhibits.push_back (std::move (e));
    for (auto& e : bandExhibits())
        exhibits.push_back (std::move (e));
    for (auto& e : laneExhibits())
        exhibits.push_back (std::move (e));
    for (auto& e : topBarExhibits())
        exhibits.push_back (std::move (e));
    return exhibits;
}

juce::Image render (const Exhibit& exhibit, Context& context, int themeIndex)
{
    Stage stage (themeIndex);
    // Ownership moves out of the unique_ptr here, and the stage deletes the content in its
    // destructor.
    auto* content = exhibit.make (context).release();
    stage.addAndMakeVisible (content); // owned by the stage from here on
    // The stage takes its size from the exhibit, so each exhibit sets its own size in its
    // constructor.
    stage.setSize (content->getWidth(), content->getHeight());
    // This pushes the stage's look into the content again, so widgets that style themselves in
    // lookAndFeelChanged pick up this theme.
    content->sendLookAndFeelChange();

    // The snapshot includes children at scale 1, and the stage's window colour fills behind the
    // exhibit.
    return stage.createComponentSnapshot (stage.getLocalBounds(), true, 1.0f);
}

juce::Array<juce::File> writeAll (const juce::File& folder, const std::vector<Exhibit>& exhibits, Context& context,
                                  juce::String& error)
{
    if (! folder.createDirectory())
    {
        error = "cannot create the folder " + folder.getFullPathName();
        return {};
    }

    juce::Array<juce::File> written;

    for (int t = 0; t < ui::numThemes; ++t)
    {
        for (const auto& exhibit : exhibits)
        {
            // An exhibit not marked everyTheme is drawn only in the first theme, t = 0.
            if (! exhibit.everyTheme && t > 0)
                continue;

            // The file name leads with the theme, for example "<theme>-knob.png", so each theme's
            // pictures sort together.
            const auto file = folder.getChildFile (juce::String (ui::themes[(size_t) t].name).toLowerCase() + "-" + exhibit.name + ".png");
            const auto image = render (exhibit, context, t);

            juce::PNGImageFormat png;
            // The old file goes first because the stream would otherwise append to it.
            file.deleteFile();
            juce::FileOutputStream out (file);

            if (! out.openedOk() || ! png.writeImageToStream (image, out))
            {
                error = "cannot write " + file.getFullPathName();
                return {};
            }

            written.add (file);
        }
    }

    return written;
}

} // namespace gallery
