// The slot strip's file chooser as the user meets it: a real chooser window opens for the slot
// and, cancelled, leaves the slot as it was.

#include "support/DisplayEnvironment.h"
#include "support/TempHome.h"

#include "processor/PluginProcessor.h"
#include "ui/Look.h"
#include "ui/SampleSlots.h"

#include <gtest/gtest.h>

namespace
{
TEST (SlotChooser, OpensARealChooserAndACancelChangesNothing)
{
    testaudio::TempHome home;
    QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
    ui::Look look;
    {
        ui::SampleSlots strip (processor);
        strip.setLookAndFeel (&look);
        strip.setSize (330, 190);
        const int counter = processor.slotsCounter.load();

        strip.chooseFile (0, {});
        ASSERT_NE (strip.getChooser(), nullptr);
        testaudio::cancelOpenFileChooser();

        const auto lock = processor.lockState();
        EXPECT_EQ (processor.slotSources[0], "builtin:0");
        EXPECT_FALSE (processor.locks[QuillonAudioProcessor::lockSounds]);
        EXPECT_EQ (processor.slotsCounter.load(), counter);
        strip.setLookAndFeel (nullptr);
    }
}
} // namespace
