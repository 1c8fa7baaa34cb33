// The render button: a drag renders once and drags the file out, a click renders, saves and
// shows the file; what the panel says; and the real render it calls.

#include "support/EditorKit.h"
#include "support/Pixels.h"

#include "ui/DesktopWindows.h"
#include "ui/DragOutButton.h"
#include "ui/Fonts.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
using Result = QuillonAudioProcessor::BounceResult;

/** The editor's button with its render, drag and reveal behind counting stand-ins. */
struct ButtonFixture
{
    // Members are built in declaration order, so the editor fixture must come before the button
    // reference taken from it.
    editorkit::EditorFixture f;
    ui::DragOutButton& button = EditorTestAccess::dragOut (f.editor());
    // A fresh Uuid in the name keeps each fixture's file apart; the destructor deletes it.
    juce::File written = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vellicor-drag-" + juce::Uuid().toString() + ".wav");
    int renders = 0;
    std::vector<juce::StringArray> drags;
    std::vector<juce::File> revealed;
    Result next;

    ButtonFixture()
    {
        // The file must really exist: a result naming a missing file counts as a failure.
        written.replaceWithText ("audio");
        next.file = written;
        // Counts renders and returns whatever next holds at that moment, so a test can change next
        // before pressing.
        button.render = [this] { ++renders; return next; };
        button.dragFiles = [this] (const juce::StringArray& files, juce::Component& source)
        {
            EXPECT_EQ (&source, &button);
            drags.push_back (files);
            // Returning false mimics a refused drop; the tests then check the file is still there.
            return false; // as a desktop that refuses the drop
        };
        // Returning true mimics a file manager that showed the file.
        button.reveal = [this] (const juce::File& file) { revealed.push_back (file); return true; };
    }

    ~ButtonFixture() { written.deleteFile(); }

    // The three moves reach distance, 2 × distance and 3 × distance from the press, since (0.6,
    // 0.8) has length 1 and (1.2, 1.6) length 2: distance 1 peaks at 3 px, a click, while 10 peaks
    // at 30 px, a drag.
    void press (float distance)
    {
        editorkit::Gesture g (button, { 40.0f, 40.0f }, editorkit::left);
        g.dragTo ({ 40.0f + distance * 0.6f, 40.0f + distance * 0.8f });
        g.dragTo ({ 40.0f + distance * 1.2f, 40.0f + distance * 1.6f });
        g.dragTo ({ 40.0f, 40.0f + distance * 3.0f });
        g.release();
    }
};

TEST (DragOutButton, FiveOrFewerPixelsIsAClickThatSavesAndReveals)
{
    ButtonFixture b;
    EXPECT_EQ (b.button.getStatus(), "");

    editorkit::Gesture g (b.button, { 40.0f, 40.0f }, editorkit::left);
    // (3, 4) from the press is exactly 5 px.
    g.dragTo ({ 43.0f, 44.0f }); // 5 px
    g.dragTo ({ 45.4f, 40.0f }); // 5.4 px rounds to 5
    // A click renders only on release, never during the movement.
    EXPECT_EQ (b.renders, 0);
    g.release();

    EXPECT_EQ (b.renders, 1);
    EXPECT_TRUE (b.drags.empty());
    ASSERT_EQ (b.revealed.size(), 1u);
    EXPECT_EQ (b.revealed[0], b.written);
    // With a file manager shown, the status gives only the file's name after "saved: ".
    EXPECT_EQ (b.button.getStatus(), "saved: " + b.written.getFileName());
    EXPECT_FALSE (b.button.isDragging());
}

TEST (DragOutButton, WithoutAFileManagerTheStatusSaysWhereTheFileIs)
{
    ButtonFixture b;
    // A reveal that fails makes the status give the path instead of the name.
    b.button.reveal = [&] (const juce::File& file) { b.revealed.push_back (file); return false; };
    editorkit::click (b.button, { 40.0f, 40.0f });
    ASSERT_EQ (b.revealed.size(), 1u);
    EXPECT_EQ (b.button.getStatus(), "saved: " + ui::pathForUser (b.written));
}

TEST (DragOutButton, SixPixelsStartsOneDragOfTheRenderedFile)
{
    ButtonFixture b;
    editorkit::Gesture g (b.button, { 40.0f, 40.0f }, editorkit::left);
    // (3.6, 4.8) from the press is exactly 6 px: the drag starts and renders before any release.
    g.dragTo ({ 43.6f, 44.8f }); // 6 px
    EXPECT_EQ (b.renders, 1);
    EXPECT_TRUE (b.button.isDragging());
    // Later moves neither render again nor start a second drag.
    g.dragTo ({ 80.0f, 90.0f });
    g.dragTo ({ 10.0f, 5.0f });
    g.release();

    EXPECT_EQ (b.renders, 1);
    ASSERT_EQ (b.drags.size(), 1u);
    EXPECT_EQ (b.drags[0], juce::StringArray (b.written.getFullPathName()));
    EXPECT_TRUE (b.revealed.empty());
    // After a drag the status is the bare file name, without "saved: ".
    EXPECT_EQ (b.button.getStatus(), b.written.getFileName());
    EXPECT_FALSE (b.button.isDragging());
    EXPECT_TRUE (b.written.existsAsFile()); // the refused drop leaves the file

    // The next press starts afresh.
    b.press (20.0f);
    EXPECT_EQ (b.renders, 2);
    EXPECT_EQ (b.drags.size(), 2u);
}

TEST (DragOutButton, FailuresShowTheirReasonAndNeitherDragNorReveal)
{
    // Each failure with its reason and the status expected; an empty reason falls back to the
    // one-shot hint, as does a result with no failure whose file is missing.
    const struct { Result::Failure failure; juce::String reason; const char* shown; } cases[] {
        { Result::Failure::noSound, "load a one-shot into a slot", "load a one-shot into a slot" },
        { Result::Failure::midiOnly, "MIDI Only: play notes to hear the build", "MIDI Only: play notes to hear the build" },
        { Result::Failure::cannotWrite, "", "load a one-shot into a slot" },
        { Result::Failure::none, "", "load a one-shot into a slot" }, // "written" but no file there
    };
    for (const auto& c : cases)
        for (float distance : { 0.0f, 10.0f })
        {
            SCOPED_TRACE (c.shown);
            ButtonFixture b;
            b.next = {};
            b.next.failure = c.failure;
            b.next.reason = c.reason;
            if (c.failure == Result::Failure::none)
                b.next.file = b.written.getSiblingFile ("never-written.wav");
            b.press (distance);
            EXPECT_EQ (b.renders, 1);
            EXPECT_EQ (b.button.getStatus(), c.shown);
            EXPECT_TRUE (b.drags.empty());
            EXPECT_TRUE (b.revealed.empty());
        }
}

TEST (DragOutButton, RendersARealWavIntoTheBouncesFolderEveryClick)
{
    editorkit::EditorFixture f;
    f.setParameter ("length", 0.0f); // one bar keeps the render short
    auto& button = EditorTestAccess::dragOut (f.editor());
    std::vector<juce::File> revealed;
    button.reveal = [&] (const juce::File& file) { revealed.push_back (file); return true; };

    editorkit::click (button, { 30.0f, 30.0f });
    editorkit::click (button, { 30.0f, 30.0f });
    ASSERT_EQ (revealed.size(), 2u);
    // Two clicks must write two different files.
    EXPECT_NE (revealed[0], revealed[1]);

    const auto bounces = QuillonAudioProcessor::userFolder ("Bounces");
    for (const auto& file : revealed)
    {
        EXPECT_EQ (file.getParentDirectory(), bounces);
        juce::WavAudioFormat wav;
        // With true the reader owns the stream, and the stream is deleted if the reader cannot
        // open it.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->numChannels, 2u);
        // A 4/4 bar at 126 BPM lasts 4 × 60 / 126 ≈ 1.9 s, so 1.5 s sits safely below one bar.
        EXPECT_GT (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 1.5)); // a bar at 126 BPM and more

        juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        // Some sample above 0.01 shows the render is not silence.
        EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.01f);
    }
    // The status names the file of the latest click.
    EXPECT_EQ (button.getStatus(), "saved: " + revealed[1].getFileName());
}

TEST (DragOutButton, AStatusTooLongForOneLineWrapsToTwo)
{
    ButtonFixture b;
    const auto folder = b.written.getSiblingFile ("vellicor-status-" + juce::Uuid().toString());
    const auto named = folder.getChildFile ("Snare Tight - Classic Snare Roll - 126.0 BPM - 8 bar.wav");
    ASSERT_TRUE (folder.createDirectory());
    named.replaceWithText ("audio");
    b.next.file = named;
    b.button.setSize (200, 118);
    // A distance of 1 peaks at 3 px, so this is a click and the status starts with "saved: ".
    b.press (1.0f); // a click: "saved: " and the file's name
    ASSERT_TRUE (b.button.getStatus().startsWith ("saved: "));
    const auto font = ui::text (11.0f, false);
    const float width = font.getStringWidthFloat (b.button.getStatus());
    // 184 px is used as the width of one status line on the 200 px button; the text must be wider
    // than that but narrower than 184 / 0.7 ≈ 263 px, so squeezing to 70 % would still fit it on
    // one line and the test demands two lines anyway.
    ASSERT_GT (width, 184.0f) << "longer than the line";
    ASSERT_LT (width * 0.7f, 184.0f) << "but short enough to squeeze onto it";

    // Rows of the lower half that hold dark glyph pixels: two lines of 11 px text, not one.
    const auto image = b.button.createComponentSnapshot (b.button.getLocalBounds(), true, 1.0f);
    int inked = 0, first = -1, last = -1;
    // Scans rows 65 to 115 across columns 9 to 190; a row counts as inked if any pixel there has
    // perceived brightness below 0.25, and the first and last such rows are kept.
    for (int y = 65; y < 116; ++y)
    {
        bool ink = false;
        // Stops at the first dark pixel, since one is enough to mark the row.
        for (int x = 9; x < 191 && ! ink; ++x)
            ink = image.getPixelAt (x, y).getPerceivedBrightness() < 0.25f;
        if (ink)
        {
            ++inked;
            first = first < 0 ? y : first;
            last = y;
        }
    }
    // One line of text spans about 10 rows, so a first-to-last spread of at least 14 needs a
    // second line.
    EXPECT_GE (last - first, 14) << "a second line below the first (one line spans 10 rows)";
    EXPECT_GE (inked, 12);
    folder.deleteRecursively();
}

TEST (DragOutButton, PaintsTheAccentGradientInEveryTheme)
{
    for (int theme : { 0, 2, 5 })
    {
        // Each theme gets its own temporary home and a fresh processor and button.
        testaudio::TempHome home;
        ui::Look look (theme);
        QuillonAudioProcessor processor (QuillonAudioProcessor::Edition::instrument);
        ui::DragOutButton button (processor);
        button.setLookAndFeel (&look);
        button.setSize (200, 118);
        const auto image = button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f);
        button.setLookAndFeel (nullptr);

        const auto accent = look.theme().accentColour();
        // Near the top-left corner the gradient starts at the accent, near the bottom-right it
        // ends at the accent darkened by 0.5; both probes are clear of the text.
        EXPECT_LE (testpixels::distance (image.getPixelAt (6, 6), accent), 6) << theme;
        EXPECT_LE (testpixels::distance (image.getPixelAt (193, 111), accent.darker (0.5f)), 6) << theme;
        // The snapshot's corner pixel stays fully transparent, so the button's outline is rounded
        // there.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0); // outside the rounded corner
    }
}
} // namespace
