// The font makers draw from the embedded typefaces, at the asked height, and while a look
// exists the framework's own unnamed fonts resolve to them too.

#include "support/JuceEnvironment.h"
#include "ui/Fonts.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

namespace
{
juce::String faceName (const juce::Font& font)
{
    return font.getTypefacePtr()->getName();
}

/** The family the embedded sans reports. */
juce::String sansName()
{
    return faceName (ui::text (12.0f, false));
}

TEST (Fonts, MakersGiveTheirHeightsAndFaces)
{
    const auto sansFamily = sansName();
    ASSERT_TRUE (sansFamily.startsWith ("Nunito Sans"));

    const auto body = ui::text (13.0f, false);
    EXPECT_FLOAT_EQ (body.getHeight(), 13.0f);
    EXPECT_FALSE (body.isBold());
    EXPECT_EQ (body.getTypefacePtr()->getStyle(), "Regular");

    const auto strong = ui::text (12.0f, true);
    EXPECT_FLOAT_EQ (strong.getHeight(), 12.0f);
    EXPECT_TRUE (strong.isBold());
    EXPECT_EQ (strong.getTypefacePtr()->getStyle(), "Bold");
    EXPECT_EQ (faceName (strong), sansFamily);

    const auto heading = ui::title (15.0f);
    EXPECT_FLOAT_EQ (heading.getHeight(), 15.0f);
    EXPECT_TRUE (heading.isBold());
    EXPECT_FLOAT_EQ (heading.getHorizontalScale(), 0.85f);
    EXPECT_LT (heading.getStringWidthFloat ("BUILD"), ui::text (15.0f, true).getStringWidthFloat ("BUILD"));

    const auto logo = ui::brand (22.0f);
    EXPECT_FLOAT_EQ (logo.getHeight(), 22.0f);
    EXPECT_EQ (faceName (logo), "Michroma");

    // The faces draw real glyphs, not empty boxes.
    EXPECT_GT (body.getStringWidthFloat ("Reverb"), 20.0f);
    EXPECT_GT (logo.getStringWidthFloat ("VELLICOR"), 60.0f);
}

TEST (Fonts, UnnamedFrameworkFontsUseTheEmbeddedFaceWhileALookExists)
{
    const auto sansFamily = sansName();

    {
        ui::Look look;
        const juce::Font plain (15.0f), bold (15.0f, juce::Font::bold);
        EXPECT_EQ (faceName (plain), sansFamily);
        EXPECT_EQ (plain.getTypefacePtr()->getStyle(), "Regular");
        EXPECT_EQ (bold.getTypefacePtr()->getStyle(), "Bold");
        EXPECT_EQ (bold.getTypefacePtr()->getName(), sansFamily);

        // A font of ours turned bold afterwards stays in the family.
        auto changed = ui::text (14.0f, false);
        changed.setBold (true);
        EXPECT_EQ (changed.getTypefacePtr()->getStyle(), "Bold");
        EXPECT_EQ (faceName (changed), sansFamily);

        // A second look shares the fonts; the first one going keeps them in place.
        auto second = std::make_unique<ui::Look> (2);
        second.reset();
        EXPECT_EQ (faceName (juce::Font (11.0f)), sansFamily);
    }

    // With the last look gone the process-wide look is the framework's own again.
    EXPECT_EQ (dynamic_cast<ui::Look*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (15.0f))->getName() == sansFamily,
               false);
}
} // namespace
