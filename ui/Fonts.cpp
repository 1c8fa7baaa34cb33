#include "ui/Fonts.h"

#include <BinaryData.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ui
{
namespace
{
juce::Typeface::Ptr loadFace (const char* data, int size)
{
    juce::Typeface::Ptr face = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);

    // The framework hands back an object even for bytes it cannot read; such a face has no name.
    if (face == nullptr || face->getName().isEmpty())
        return nullptr;

    return face;
}

// Loaded once and kept until the process ends (function-local statics are thread-safe).
const juce::Typeface::Ptr& sansRegular()
{
    static const juce::Typeface::Ptr face = loadFace (BinaryData::NunitoSansRegular_ttf, BinaryData::NunitoSansRegular_ttfSize);
    return face;
}

const juce::Typeface::Ptr& sansBold()
{
    static const juce::Typeface::Ptr face = loadFace (BinaryData::NunitoSansBold_ttf, BinaryData::NunitoSansBold_ttfSize);
    return face;
}

const juce::Typeface::Ptr& brandFace()
{
    static const juce::Typeface::Ptr face = loadFace (BinaryData::MichromaRegular_ttf, BinaryData::MichromaRegular_ttfSize);
    return face;
}

juce::Font fromFace (const juce::Typeface::Ptr& face, float height)
{
    return juce::Font (face).withHeight (height);
}

/** The framework finds the typeface of a font that carries none through the default
    look-and-feel only, whatever look a component uses; this one maps the families above. */
class EmbeddedFontLook : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override
    {
        const auto& name = font.getTypefaceName();
        const auto& regular = sansRegular();
        const auto& bold = sansBold();

        if (regular != nullptr && bold != nullptr
            && (name == juce::Font::getDefaultSansSerifFontName() || name == regular->getName() || name == bold->getName()))
            return font.isBold() ? bold : regular;

        if (brandFace() != nullptr && name == brandFace()->getName())
            return brandFace();

        return juce::LookAndFeel_V4::getTypefaceForFont (font);
    }
};

int scopeCount = 0;
std::unique_ptr<EmbeddedFontLook> fontLook;
juce::WeakReference<juce::LookAndFeel> previousDefault;
} // namespace

juce::Font text (float height, bool bold)
{
    if (const auto& face = bold ? sansBold() : sansRegular())
        return fromFace (face, height);

    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Font title (float height)
{
    return text (height, true).withHorizontalScale (titleWidthScale);
}

juce::Font brand (float height)
{
    if (const auto& face = brandFace())
        return fromFace (face, height);

    return title (height);
}

EmbeddedFontScope::EmbeddedFontScope()
{
    if (scopeCount++ > 0)
        return;

    previousDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    fontLook = std::make_unique<EmbeddedFontLook>();
    juce::LookAndFeel::setDefaultLookAndFeel (fontLook.get());
    // Fonts resolved before now would keep the system face.
    juce::Typeface::clearTypefaceCache();
}

EmbeddedFontScope::~EmbeddedFontScope()
{
    if (--scopeCount > 0)
        return;

    if (&juce::LookAndFeel::getDefaultLookAndFeel() == fontLook.get())
        juce::LookAndFeel::setDefaultLookAndFeel (previousDefault.get());

    juce::Typeface::clearTypefaceCache();
    fontLook.reset();
}

} // namespace ui
