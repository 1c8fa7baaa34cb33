// Saved parts of the user library: lane lines, hit patterns, chop patterns and sidechain shapes,
// each one small XML file whose root carries its data as attributes.

#include "processor/PluginProcessor.h"

#include "state/OutsideDocument.h"
#include "state/StateDocument.h"
#include "state/StateText.h"
#include "state/UserFolders.h"

#include <algorithm>
#include <cmath>

namespace text = ql::stateText;
using namespace ql::stateDocument;

namespace
{
/** Writes a part under the user's name for it, made a legal file name, through a temporary
    file that then replaces the target: a write that fails leaves an older part of that name.
    Nothing is written through a folder that leads out of the library. */
bool writePart (const juce::String& folderName, const juce::String& name, const juce::XmlElement& root)
{
    // The extension is passed to legalFileName and appended again below, so the name is made legal
    // with the extension taken into account.
    const juce::String extension (".xml");
    const auto fileName = ql::legalFileName (name.trim(), extension);
    // An empty result means the trimmed name gives no usable file name, for instance a blank name,
    // and nothing is written.
    if (fileName.isEmpty())
        return false;

    const auto folder = ql::libraryFolderForWriting (folderName);
    // A default File means no folder may be written, and the short-circuit then skips the write.
    return folder != juce::File() && ql::writeDocument (folder, fileName + extension, root);
}

std::unique_ptr<juce::XmlElement> readPart (const juce::File& file)
{
    // Each loader treats a null result as a file it cannot use and returns false before changing
    // anything.
    return parseOutsideFile (file, ql::OutsideKind::part);
}

int parameterIndex (QuillonAudioProcessor& p, const char* id)
{
    // The cast truncates toward zero, which suits choice and integer parameters whose plain value
    // is whole. An ID the layout lacks reads as 0.
    return (int) parameterValue (p, id);
}

bool isOn (QuillonAudioProcessor& p, const char* id)
{
    // A switch at 1 reads as on and one at 0 as off. An ID the layout lacks reads as 0, so it
    // counts as off.
    return parameterValue (p, id) > 0.5f;
}

/** A semitone value read from a part, rounded with halves to even, within the steps' range. */
int semitones (float value)
{
    const int limit = text::maxTextSemitones;
    // The clamp comes before rounding, so a value far above the limit becomes the limit. Under the
    // default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return (int) std::nearbyint (std::clamp (value, (float) -limit, (float) limit));
}
} // namespace

juce::Array<juce::File> QuillonAudioProcessor::userParts (const juce::String& folderName)
{
    // Only plain files ending in ".xml" directly in the folder are listed, not subfolders. Sorting
    // ignoring case keeps the list order independent of the file system.
    auto files = userFolder (folderName).findChildFiles (juce::File::findFiles, false, "*.xml");
    ql::sortByPathIgnoringCase (files);
    return files;
}

//==============================================================================
bool QuillonAudioProcessor::saveLine (int lane, const juce::String& name)
{
    // A lane outside 0..numLanes-1 is refused before any curve is touched.
    const auto held = lockState();
    if (lane < 0 || lane >= numLanes)
        return false;

    const auto& line = model.laneCurve[(size_t) lane];
    juce::XmlElement root ("VellicorLine");
    // Each of the laneResolution points is read through its atomic, one at a time.
    root.setAttribute ("values", text::floatsToText ([&line] (int i) { return line[(size_t) i].load(); },
                                                      ql::laneResolution));
    return writePart ("Lines", name, root);
}

bool QuillonAudioProcessor::savePattern (const juce::String& name)
{
    const auto held = lockState();

    juce::XmlElement root ("VellicorPattern");
    root.setAttribute ("pattern", parameterIndex (*this, "pattern"));
    root.setAttribute ("length", parameterIndex (*this, "length"));
    root.setAttribute ("hits", text::hitsToText (getHits()));
    root.setAttribute ("seqOn", isOn (*this, "seqOn") ? 1 : 0);

    // The atomic steps are copied into a plain array, the form seqStepsToText takes.
    std::array<int, numSeqSteps> steps {};
    for (size_t i = 0; i < steps.size(); ++i)
        steps[i] = model.seqSteps[i].load();
    root.setAttribute ("seq", text::seqStepsToText (steps));

    return writePart ("Patterns", name, root);
}

bool QuillonAudioProcessor::saveChops (const juce::String& name)
{
    const auto held = lockState();
    // With no chop pattern there is nothing to write, so false is returned.
    if (model.chopPattern == nullptr)
        return false;

    juce::XmlElement root ("VellicorChops");
    root.setAttribute ("chops", text::chopsToText (*model.chopPattern));
    root.setAttribute ("tapeStop", parameterIndex (*this, "tapeStop"));
    return writePart ("Chops", name, root);
}

bool QuillonAudioProcessor::saveShaper (const juce::String& name)
{
    const auto held = lockState();

    juce::XmlElement root ("VellicorShape");
    // Attribute names carry the band number, so band 0 writes "sc0" and "depth0", and so on.
    for (size_t band = 0; band < (size_t) ql::numBands; ++band)
    {
        const juce::String b ((int) band);
        const auto& curve = model.shaperCurve[band];
        root.setAttribute ("sc" + b, text::floatsToText ([&curve] (int i) { return curve[(size_t) i].load(); },
                                                         ql::shaperResolution));
        root.setAttribute ("depth" + b, (double) parameterValue (*this, "scDepth" + b));
    }

    root.setAttribute ("multi", isOn (*this, "scMulti") ? 1 : 0);
    root.setAttribute ("len", parameterIndex (*this, "scLen"));
    root.setAttribute ("low", (double) parameterValue (*this, "bandLow"));
    root.setAttribute ("high", (double) parameterValue (*this, "bandHigh"));
    return writePart ("Sidechain", name, root);
}

//==============================================================================
// Loading reads only the attributes; the root's name is not examined.

bool QuillonAudioProcessor::loadLinePart (int lane, const juce::File& file)
{
    const auto held = lockState();
    if (lane < 0 || lane >= numLanes)
        return false;

    const auto part = readPart (file);
    if (part == nullptr)
        return false;

    const auto values = text::textToFloats (part->getStringAttribute ("values"));
    const auto n = (std::int64_t) values.size();
    // A list of fewer than 2 values is rejected, and the lane stays as it was.
    if (n < 2)
        return false;

    beginLaneEdit (lane);

    const auto l = (size_t) lane;
    // Each of the laneResolution points takes the value at index j*n/laneResolution, worked in 64
    // bits so the product cannot overflow. For example, with n = 4 and 1024 points, points 0..255
    // take value 0 and 256..511 take value 1. The min keeps the index below n.
    for (std::int64_t j = 0; j < ql::laneResolution; ++j)
        model.laneCurve[l][(size_t) j].store (std::clamp (values[(size_t) std::min (j * n / ql::laneResolution, n - 1)], 0.0f, 1.0f));

    // The curve no longer matches stored points or a named shape, so both are marked invalid. For
    // the build lane, the master shape is reset as well.
    model.pointsValid[l] = false;
    model.laneShape[l] = -1;
    if (lane == ql::laneBuild)
        model.masterShape = -1;

    // The counter is bumped so that code comparing it sees that the lanes changed.
    ++lanesCounter;
    return true;
}

bool QuillonAudioProcessor::loadPatternPart (const juce::File& file)
{
    const auto held = lockState();
    const auto part = readPart (file);
    if (part == nullptr)
        return false;

    // A part without "pattern" sets pattern 0 rather than keeping the current one.
    setParameterValue (*this, "pattern", (float) integerAttribute (*part, "pattern", 0));

    // When "length" is absent, the current length is written back, so it stays.
    if (! model.locks[0]) // "Length" kept across changes
        setParameterValue (*this, "length", (float) integerAttribute (*part, "length", parameterIndex (*this, "length")));

    // The hits bind to the pattern and length now in force.
    setHits (text::textToHits (part->getStringAttribute ("hits")));

    // Steps are read as floats and rounded by semitones. Values beyond the step count are ignored,
    // and steps the list does not reach keep their values.
    const auto steps = text::textToFloats (part->getStringAttribute ("seq"));
    for (size_t k = 0; k < std::min (steps.size(), model.seqSteps.size()); ++k)
        model.seqSteps[k].store (semitones (steps[k]));
    // The steps no longer come from an indexed sequence, so the index is cleared.
    model.seqPatternIndex = -1;

    // A part without "seqOn" switches the sequencer off.
    setParameterValue (*this, "seqOn", part->getBoolAttribute ("seqOn", false) ? 1.0f : 0.0f);
    ++lanesCounter;
    return true;
}

bool QuillonAudioProcessor::loadChopPart (const juce::File& file)
{
    const auto held = lockState();
    const auto part = readPart (file);
    if (part == nullptr)
        return false;

    const auto chops = text::textToChops (part->getStringAttribute ("chops"));
    // Unreadable chops return false before tapeStop is set, so a bad part changes nothing.
    if (chops == nullptr)
        return false;

    setChopSteps (chops->steps);
    setParameterValue (*this, "tapeStop", (float) integerAttribute (*part, "tapeStop", 0));
    return true;
}

bool QuillonAudioProcessor::loadShapePart (const juce::File& file)
{
    const auto held = lockState();
    const auto part = readPart (file);
    if (part == nullptr)
        return false;

    for (size_t band = 0; band < (size_t) ql::numBands; ++band)
    {
        const juce::String b ((int) band);
        const auto values = text::textToFloats (part->getStringAttribute ("sc" + b));
        // A band whose list is not exactly shaperResolution long keeps its curve, but its depth is
        // still set, defaulting to 1.
        if (values.size() == (size_t) ql::shaperResolution)
            for (size_t i = 0; i < values.size(); ++i)
                model.shaperCurve[band][i].store (std::clamp (values[i], 0.0f, 1.0f));

        setParameterValue (*this, "scDepth" + b, floatAttribute (*part, "depth" + b, 1.0f));
    }

    // Loading a shape always switches the sidechain on, whatever the file holds.
    setParameterValue (*this, "scOn", 1.0f);
    setParameterValue (*this, "scMulti", part->getBoolAttribute ("multi", false) ? 1.0f : 0.0f);
    // Absent attributes fall back to a length of 2 and band edges of 150 and 2500.
    setParameterValue (*this, "scLen", (float) integerAttribute (*part, "len", 2));
    setParameterValue (*this, "bandLow", floatAttribute (*part, "low", 150.0f));
    setParameterValue (*this, "bandHigh", floatAttribute (*part, "high", 2500.0f));

    // The curves now come from a file, so the shaper index is cleared.
    model.shaperIndex = -1;
    ++lanesCounter;
    return true;
}
